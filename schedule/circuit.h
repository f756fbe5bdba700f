// SPDX-License-Identifier: GPL-3.0-or-later
// One circuit of a schedule, computed as the window computes it: the luminaire and the
// cross-section give the table's texts, written with the decimal symbol as the window writes
// them into its fields; a non-empty override stands in for a table text like a typed field; the
// fields are read in the window's order and the four results come in the window's order, with
// its texts ("3.49%", "无数据"). Besides, for each result, the smallest cross-section of the table
// whose drop, with that size's R and X, stays below the limit.
//
//   Compute({.luminaire = "高压钠灯", .crossSection = "2.5",
//            .fields = {.length = "100", .load = "1000"}})
//       shown {"3.49%", "5.82%", "0.58%", "0.97%"}, verdicts {"ok", "high", "ok", "ok"},
//       smallest sizes {"2.5", "4.0", "1.5", "2.5"}, no error
//   Compute({... .length = "12.5" ...}) error "线路长度未知！", nothing shown
//   Compute({... .powerFactor = "0" ...}) error "Floating point division by zero." (the error
//       box's text), smallest sizes "none": every size fails
//   Compute({.luminaire = "", ...})       error "数据不足: luminaire"
//   Compute({.luminaire = "荧光灯", ...}) error "unknown luminaire '荧光灯'", an input error
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_fields.h"
#include "core/voltage_drop.h"
#include "text/messages.h"

namespace vd::schedule {

struct TCircuit {
  std::string_view luminaire;
  std::string_view crossSection;
  // As typed; an empty decimal field takes the table's text.
  TFieldTexts fields;
};

enum class TCircuitError {
  None,
  Window,  // what the window would have said: its message, or its error box's text
  Input    // a name that is in no table: the caller adds where it stands
};

// In the order of DropCases. A text is empty where the calculation did not get that far.
struct TCircuitResult {
  std::array<std::string, 4> shown;
  std::array<std::string_view, 4> verdict;  // "ok", "high", or empty (no data, not computed)
  std::array<std::string, 4> smallestSize;  // a size, "none", or empty (not computed)
  TCircuitError errorKind = TCircuitError::None;
  std::string error;

  // Empties every text, keeping the buffers.
  void Clear();
};

using text::NoDataText;
inline constexpr std::string_view NoSizeText = "none";

class TCircuitCalculator {
 public:
  // The decimal symbol reads the row's numbers and writes the results and the sizes.
  explicit TCircuitCalculator(std::string decimalSymbol, bool smallestSizes = true);

  void Compute(const TCircuit& circuit, TCircuitResult& result) const;
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

 private:
  struct TSize {
    std::string shown;  // with the decimal symbol
    std::string cuR, cuX, alR, alX;
    float cuRValue, cuXValue, alRValue, alXValue;
  };
  struct TLuminaire {
    std::string powerFactor, lossCoefficient;
  };

  int FindSize(std::string_view name) const;
  void SmallestSizes(const TDropInput& row, TCircuitResult& result) const;
  static bool Enough(const TDropInput& row, const TSize& size, TDropCase which);

  std::string decimalSymbol_;
  bool smallestSizes_;
  std::vector<TLuminaire> luminaires_;
  std::vector<TSize> sizes_;
  // The sizes with data for each conductor, and whether their R and X fall from each to the next.
  std::vector<std::size_t> copperSizes_;
  std::vector<std::size_t> aluminiumSizes_;
  bool sizesInOrder_ = false;
};

}  // namespace vd::schedule

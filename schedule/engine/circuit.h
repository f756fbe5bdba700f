// SPDX-License-Identifier: GPL-3.0-or-later
// One circuit of a schedule, computed as the window computes it: the luminaire and the
// cross-section give the table's texts, written with the decimal symbol as the window writes
// them into its fields; a non-empty override stands in for a table text like a typed field; the
// fields are read in the window's order and the four results come in the window's order, with
// its texts ("3.49%", "无数据"). Besides, for each result: its verdict against the row's limit
// (the run's limit, or the row's own), the smallest cross-section of the table whose drop stays
// below that limit, and the longest run in whole metres that stays below it.
//
// A luminaire is named as the window lists it, or 一般单相插座 for 一般单项插座; a cross-section by
// its value, read as a decimal field is read, with or without a unit: "4", "4.0", "4.00",
// "4mm²" and "4 mm2" all name the 4.0 row. Names are trimmed of blanks, U+3000 among them.
//
//   Compute({.luminaire = "高压钠灯", .crossSection = "2.5",
//            .fields = {.length = "100", .load = "1000"}})
//       shown {"3.49%", "5.82%", "0.58%", "0.97%"}, verdicts {Accepted, TooHigh, Accepted,
//       Accepted}, smallest sizes {"2.5", "4.0", "1.5", "2.5"}, no error
//   Compute({... .length = "12.5" ...}) error "线路长度未知！", nothing shown
//   Compute({... .powerFactor = "0" ...}) error "Floating point division by zero." (the error
//       box's text), smallest sizes and longest runs "none": every size and length fails
//   Compute({.luminaire = "", ...})       error "数据不足: 灯具类型"
//   Compute({.luminaire = "荧光灯", ...}) error "未知的灯具类型 '荧光灯'", an input error
//   Compute({... .limit = "3" ...})       verdicts against 3 %: {TooHigh, TooHigh, Accepted,
//   Accepted}
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_fields.h"
#include "core/voltage_drop.h"
#include "text/messages.h"

namespace vd {
class TDropCalculator;
}

namespace vd::schedule {

struct TCircuit {
  std::string_view luminaire;
  std::string_view crossSection;
  // As typed; an empty decimal field takes the table's text.
  TFieldTexts fields;
  // The row's limit in percent; empty takes the run's.
  std::string_view limit;
  // The row's own case, when both are given: "cu", "铜芯", …; "3", "三相", ….
  std::string_view conductor;
  std::string_view phases;
};

enum class TCircuitError {
  None,
  Window,  // what the window would have said: its message, or its error box's text
  Input    // a name that is in no table, a limit that is no number: the caller adds where
};

// The results of each case, in the order of the output columns that follow a row's own:
//   ResultColumn(TResultKind::Drop, 0) == 0 (cu_1ph), ResultColumn(TResultKind::LongestRun, 2)
//   == 14 (cu_max_length_3ph), ErrorColumn == 16 (error).
enum class TResultKind { Drop, Verdict, SmallestSize, LongestRun };
constexpr std::size_t ResultColumn(TResultKind kind, std::size_t dropCase) {
  return static_cast<std::size_t>(kind) * DropCases.size() + dropCase;
}
inline constexpr std::size_t ErrorColumn =
    ResultColumn(TResultKind::LongestRun, 0) + DropCases.size();
// The row's own case's result of a kind: OwnCaseColumn(TResultKind::Drop) == 17.
constexpr std::size_t OwnCaseColumn(TResultKind kind) {
  return ErrorColumn + 1 + static_cast<std::size_t>(kind);
}

// The language of the result columns' names and of the verdicts.
enum class TNames { English, Chinese };

// How a verdict is written in a file or a page: "ok", "high" (合格, 超限 in Chinese); no verdict
// (no data, not computed) is "".
std::string_view VerdictText(std::optional<TDropVerdict> verdict, TNames names = TNames::English);

// In the order of DropCases. A text is empty where the calculation did not get that far.
struct TCircuitResult {
  std::array<std::string, 4> shown;
  std::array<std::optional<TDropVerdict>, 4> verdict;  // none where there is no data
  std::array<std::string, 4> smallestSize;             // a size, "none", or empty (not computed)
  std::array<std::string, 4> longestRun;  // metres, "none", "无数据", or empty (not computed)
  // The row's own case, an index into DropCases, where the row gives one.
  std::optional<std::size_t> ownCase;
  TCircuitError errorKind = TCircuitError::None;
  std::string error;
  // What the calculation read, once it got that far: the values it computed with, and the limit
  // that the verdicts are against.
  std::optional<TDropInput> input;
  float limit = DropLimitPercent;

  // The text of a result column (ResultColumn, ErrorColumn or OwnCaseColumn), as a file writes
  // it.
  std::string_view Text(std::size_t column, TNames names = TNames::English) const;
  // The verdict that marks a drop's column, as the window colours it; none for the others.
  std::optional<TDropVerdict> Mark(std::size_t column) const;
  // Whether a drop at or above the limit counts: in the row's own case where it has one, else
  // in any case.
  bool OverLimit() const;

  // Empties every text, keeping the buffers.
  void Clear();
};

using text::NoDataText;
inline constexpr std::string_view NoSizeText = "none";

struct TCircuitOptions {
  bool smallestSizes = true;
  bool longestRuns = true;
  float limit = DropLimitPercent;
};

class TCircuitCalculator {
 public:
  // The decimal symbol reads the row's numbers and writes the results and the sizes.
  explicit TCircuitCalculator(std::string decimalSymbol, TCircuitOptions options = {});

  void Compute(const TCircuit& circuit, TCircuitResult& result) const;
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

  // The row of ConductorSizes that a cell names, or -1.
  int FindSize(std::string_view cell) const;
  // The row of LuminaireTypes that a cell names, or -1.
  static int FindLuminaire(std::string_view cell);

 private:
  struct TSize {
    std::string shown;  // with the decimal symbol
    float value;
    float cuRValue, cuXValue, alRValue, alXValue;
  };
  struct TLuminaire {
    float powerFactor, lossCoefficient;
  };

  void SmallestSizes(const TDropCalculator& calculator, const TDropInput& row, float limit,
                     TCircuitResult& result) const;
  void LongestRuns(const TDropCalculator& calculator, const TDropInput& row, float limit,
                   TCircuitResult& result) const;

  std::string decimalSymbol_;
  TCircuitOptions options_;
  std::vector<TLuminaire> luminaires_;
  std::vector<TSize> sizes_;
  // The sizes with data for each conductor, and whether their R and X fall from each to the next.
  std::vector<std::size_t> copperSizes_;
  std::vector<std::size_t> aluminiumSizes_;
  bool sizesInOrder_ = false;
};

// A limit as the window would read a decimal field, blanks and a "%" after it allowed: "5",
// "2,5" with a comma symbol, "3%" as a spreadsheet's percent format saves it. Throws the core's
// conversion error or its overflow.
float ReadLimit(std::string_view text, std::string_view decimalSymbol);

}  // namespace vd::schedule

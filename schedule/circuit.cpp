// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/circuit.h"

#include <variant>

#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/tables.h"
#include "text/message_text.h"
#include "schedule/text.h"
#include "text/messages.h"

namespace vd::schedule {
namespace {

using text::NoChoiceWords;

// Only TooHigh reads as "high"; every other verdict is "ok". Both are string literals, so the
// views kept in TCircuitResult::verdict never dangle.
std::string_view Verdict(float percent) {
  return DropVerdict(percent) == TDropVerdict::TooHigh ? "high" : "ok";
}

// A non-empty override wins over the table. Otherwise the view points into the calculator's own
// converted table text, which lives as long as the calculator.
std::string_view OrTable(std::string_view override, const std::string& table) {
  return override.empty() ? std::string_view(table) : override;
}

}  // namespace

// Indexes the three arrays by DropCases, so DropCases must have no more than their four entries.
void TCircuitResult::Clear() {
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    shown[i].clear();
    verdict[i] = {};
    smallestSize[i].clear();
  }
  errorKind = TCircuitError::None;
  error.clear();
}

// The table texts are converted to the decimal symbol once, and R and X are parsed from those
// converted texts, so the values match what a typed field with the same text would read.
TCircuitCalculator::TCircuitCalculator(std::string decimalSymbol, bool smallestSizes)
    : decimalSymbol_(std::move(decimalSymbol)), smallestSizes_(smallestSizes) {
  const auto text = [this](std::string_view table) {
    return WithDecimalSymbol(table, decimalSymbol_);
  };
  for (const TLuminaireType& row : LuminaireTypes) {
    // luminaires_ keeps the order of LuminaireTypes, so the index that Compute finds in that table
    // also serves here.
    luminaires_.push_back({text(row.powerFactor), text(row.lossCoefficient)});
  }
  for (const TConductorSize& row : ConductorSizes) {
    // One TSize per row of ConductorSizes, in order, so an index into sizes_ is also an index into
    // ConductorSizes (FindSize relies on this). The four zeros are filled by the lines below.
    TSize size{text(row.size), text(row.cuR), text(row.cuX), text(row.alR), text(row.alX),
               0, 0, 0, 0};
    size.cuRValue = ReadSingle(size.cuR, decimalSymbol_);
    size.cuXValue = ReadSingle(size.cuX, decimalSymbol_);
    size.alRValue = ReadSingle(size.alR, decimalSymbol_);
    size.alXValue = ReadSingle(size.alX, decimalSymbol_);
    sizes_.push_back(std::move(size));
  }
  // A conductor whose R and X are both 0 has no data for the size.
  const auto inOrder = [this](std::vector<std::size_t>& candidates, float TSize::*R, float TSize::*X) {
    // Collects, in table order, every size that has data for one metal, and reports whether R and
    // X never rise from one listed size to the next. A size without data is skipped and breaks no
    // order.
    bool ordered = true;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      const TSize& size = sizes_[i];
      // Only both being 0 means no data; a size with just one of R or X equal to 0 is still listed
      // and compared.
      if (size.*R == 0 && size.*X == 0) continue;
      if (!candidates.empty()) {
        const TSize& before = sizes_[candidates.back()];
        // Once false, the flag stays false, but listing goes on, so the candidates always hold
        // every size with data.
        ordered = ordered && size.*R <= before.*R && size.*X <= before.*X;
      }
      candidates.push_back(i);
    }
    return ordered;
  };
  // Member pointers pick the copper or the aluminium columns from the same rows.
  const bool copperInOrder = inOrder(copperSizes_, &TSize::cuRValue, &TSize::cuXValue);
  const bool aluminiumInOrder = inOrder(aluminiumSizes_, &TSize::alRValue, &TSize::alXValue);
  // A single flag covers both metals: the binary search in SmallestSizes is used only when both
  // lists are ordered.
  sizesInOrder_ = copperInOrder && aluminiumInOrder;
}

// Accepts either the table's own text or its shown text with the decimal symbol, and returns the
// first row that matches.
int TCircuitCalculator::FindSize(std::string_view name) const {
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    if (name == ConductorSizes[i].size || name == sizes_[i].shown) return static_cast<int>(i);
  }
  return -1;
}

// Clearing first means every early return below leaves the later texts empty, as TCircuitResult
// documents.
void TCircuitCalculator::Compute(const TCircuit& circuit, TCircuitResult& result) const {
  result.Clear();
  // fail returns void, so "return fail(...)" records the error and ends Compute in one statement.
  const auto fail = [&result](TCircuitError kind, std::string message) {
    result.errorKind = kind;
    result.error = std::move(message);
  };

  const std::string_view luminaireName = TrimBlanks(circuit.luminaire);
  const std::string_view sizeName = TrimBlanks(circuit.crossSection);
  // The checks run in this order: an empty luminaire, an unknown luminaire, an empty size, then an
  // unknown size. An empty name is a Window error, while a name that is in no table is an Input
  // error.
  if (luminaireName.empty()) return fail(TCircuitError::Window, std::string(NoChoiceWords) + ": luminaire");
  int luminaire = -1;
  // The loop does not stop at a match, so with duplicate names the last row wins, whereas FindSize
  // takes the first.
  for (std::size_t i = 0; i < LuminaireTypes.size(); ++i) {
    if (LuminaireTypes[i].name == luminaireName) luminaire = static_cast<int>(i);
  }
  if (luminaire < 0) {
    return fail(TCircuitError::Input, "unknown luminaire '" + std::string(luminaireName) + "'");
  }
  if (sizeName.empty()) {
    return fail(TCircuitError::Window, std::string(NoChoiceWords) + ": cross_section");
  }
  const int size = FindSize(sizeName);
  if (size < 0) {
    return fail(TCircuitError::Input, "unknown cross_section '" + std::string(sizeName) + "'");
  }

  const TLuminaire& lamp = luminaires_[static_cast<std::size_t>(luminaire)];
  const TSize& conductor = sizes_[static_cast<std::size_t>(size)];
  // Each failure while reading returns, so CalcVoltageDrops and SmallestSizes only ever see a
  // fully read row.
  TDropInput in{};
  try {
    const TFieldTexts& typed = circuit.fields;
    // Length and load have no table value and are always taken as typed.
    const auto read = ReadDropFields({.powerFactor = OrTable(typed.powerFactor, lamp.powerFactor),
                                      .lossCoefficient =
                                          OrTable(typed.lossCoefficient, lamp.lossCoefficient),
                                      .cuR = OrTable(typed.cuR, conductor.cuR),
                                      .cuX = OrTable(typed.cuX, conductor.cuX),
                                      .alR = OrTable(typed.alR, conductor.alR),
                                      .alX = OrTable(typed.alX, conductor.alX),
                                      .length = typed.length,
                                      .load = typed.load},
                                     decimalSymbol_);
    // A stop is the window's own message about a field; nothing is computed after it.
    if (const auto* stop = std::get_if<TFieldStop>(&read)) {
      return fail(TCircuitError::Window, std::string(text::StopMessage(*stop)));
    }
    in = std::get<TDropInput>(read);
  } catch (const Exception& failure) {
    return fail(TCircuitError::Window, text::ErrorBoxText(failure.Message()));
  }

  // This try does not return. A throw partway through keeps the cases already shown, leaves the
  // rest empty, and still lets SmallestSizes run.
  try {
    std::size_t i = 0;
    // i counts the callbacks, so the results land in the order in which CalcVoltageDrops reports
    // the cases.
    CalcVoltageDrops(in, [&](TDropCase, std::optional<float> percent) {
      if (percent) {
        result.shown[i] = FormatDropPercent(*percent, decimalSymbol_);
        result.verdict[i] = Verdict(*percent);
      } else {
        // Without data the verdict stays empty.
        result.shown[i] = NoDataText;
      }
      ++i;
    });
  } catch (const Exception& failure) {
    fail(TCircuitError::Window, text::ErrorBoxText(failure.Message()));
  }
  // Runs even after a calculation error. With a power factor of 0, for example, every size fails,
  // and each case gets "none".
  if (smallestSizes_) SmallestSizes(in, result);
}

// All four R and X values are replaced, so the case picks its own metal. Only Accepted counts, and
// a throw counts as not enough, so one size that overflows does not end the search.
bool TCircuitCalculator::Enough(const TDropInput& row, const TSize& size, TDropCase which) {
  TDropInput in = row;
  in.cuR = size.cuRValue;
  in.cuX = size.cuXValue;
  in.alR = size.alRValue;
  in.alX = size.alXValue;
  try {
    const std::optional<float> percent = CalcDropCase(in, which);
    return percent && DropVerdict(*percent) == TDropVerdict::Accepted;
  } catch (const Exception&) {
    return false;
  }
}

// With 0 < c <= 1 and R and X falling from each size to the next, every step of the formula
// keeps the sizes in order (the factors have the same sign for all of them, rounding keeps
// order), and an overflow can only strike the first sizes, whose magnitudes are the largest: the
// sizes that are enough are the last ones, and a binary search finds the first of them. Else
// each size is tried from the smallest up.
void TCircuitCalculator::SmallestSizes(const TDropInput& row, TCircuitResult& result) const {
  const bool ordered = sizesInOrder_ && row.c > 0 && row.c <= 1;
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    const TDropCase which = DropCases[i];
    // Only the two Cu cases use the copper list; every other case uses the aluminium list.
    const bool copper = which == TDropCase::CuSinglePhase || which == TDropCase::CuThreePhase;
    const std::vector<std::size_t>& candidates = copper ? copperSizes_ : aluminiumSizes_;
    const auto enough = [&](std::size_t k) { return Enough(row, sizes_[candidates[k]], which); };
    // When no candidate is enough, first ends at candidates.size() and the case gets NoSizeText.
    std::size_t first = 0;
    if (ordered) {
      std::size_t last = candidates.size();
      // Everything before first is not enough and everything from last on is enough. With five
      // candidates of which indices 2 to 4 are enough: middle 2 is enough, so last becomes 2;
      // middle 1 is not, so first becomes 2; the loop stops at 2.
      while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (enough(middle)) {
          last = middle;
        } else {
          first = middle + 1;
        }
      }
    } else {
      while (first < candidates.size() && !enough(first)) ++first;
    }
    // The size is written with its shown text, so it uses the decimal symbol.
    result.smallestSize[i] =
        first < candidates.size() ? sizes_[candidates[first]].shown : std::string(NoSizeText);
  }
}

}  // namespace vd::schedule

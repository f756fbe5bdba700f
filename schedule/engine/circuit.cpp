// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/circuit.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <variant>

#include "core/contract.h"
#include "core/drop_calculator.h"
#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/tables.h"
#include "schedule/engine/names.h"
#include "text/ascii.h"
#include "text/message_text.h"
#include "text/messages.h"

namespace vd::schedule {
namespace {

// The usual spelling of the window's 一般单项插座 (a single-phase socket).
constexpr std::string_view SocketSpelling = "一般单相插座";
// The row of LuminaireTypes that SocketSpelling maps to; it is checked before the name search, so
// this spelling needs no entry of its own in the table.
constexpr int SocketRow = 4;

constexpr std::array<std::string_view, 6> SizeUnits{"mm²", "mm2", "mm^2", "平方毫米", "平方", "㎟"};

// Strips the first unit in SizeUnits that ends the cell, ignoring ASCII case, then trims what is
// left, so "4MM2" and "4 mm²" both leave "4".
std::string_view WithoutUnit(std::string_view cell) {
  for (const std::string_view unit : SizeUnits) {
    if (text::EndsWithIgnoringAsciiCase(cell, unit))
      return TrimBlanks(cell.substr(0, cell.size() - unit.size()));
  }
  return cell;
}

bool IsCopper(TDropCase which) {
  return which == TDropCase::CuSinglePhase || which == TDropCase::CuThreePhase;
}

bool Names(std::string_view cell, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (text::SameIgnoringAsciiCase(cell, name)) return true;
  }
  return false;
}

// The row's own case from its conductor and phases cells, or the row's error.
std::variant<std::size_t, std::string> OwnCase(std::string_view conductor,
                                               std::string_view phases) {
  // The conductor is checked first, so a row with both cells wrong reports only its conductor.
  // Names are compared whole, ignoring ASCII case only: "CU" matches, "铜线" does not.
  bool copper = false;
  if (Names(conductor, {"cu", "铜", "铜芯", "copper"})) {
    copper = true;
  } else if (!Names(conductor, {"al", "铝", "铝芯", "aluminium", "aluminum"})) {
    return "导线材质 '" + Quotable(conductor) + "' 不是铜芯（cu）或铝芯（al）";
  }
  bool single = false;
  if (Names(phases, {"1", "单相", "1φ", "1Φ", "1ph"})) {
    single = true;
  } else if (!Names(phases, {"3", "三相", "3φ", "3Φ", "3ph", "三相四线"})) {
    return "相数 '" + Quotable(phases) + "' 不是单相（1）或三相（3）";
  }
  // The pair picks one of the four cases; its position in DropCases is what every result array is
  // indexed by.
  const TDropCase which = single ? (copper ? TDropCase::CuSinglePhase : TDropCase::AlSinglePhase)
                                 : (copper ? TDropCase::CuThreePhase : TDropCase::AlThreePhase);
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    if (DropCases[i] == which) return i;
  }
  // Reached only if DropCases lacks the case; it falls back to index 0.
  return std::size_t{0};
}

}  // namespace

float ReadLimit(std::string_view text, std::string_view decimalSymbol) {
  // A spreadsheet's percent format saves "3%".
  text = TrimBlanks(text);
  // Only one percent sign is removed, ASCII or fullwidth; the fullwidth "％" takes three bytes in
  // UTF-8, hence the 3. " 3 ％ " trims to "3 ％", then to "3".
  if (text.ends_with('%') || text.ends_with("％")) {
    text = TrimBlanks(text.substr(0, text.size() - (text.ends_with('%') ? 1 : 3)));
  }
  return ReadSingle(text, decimalSymbol);
}

std::string_view VerdictText(std::optional<TDropVerdict> verdict, TNames names) {
  // No verdict, as after a case without data or an error before the cases, gives an empty text in
  // either language.
  if (!verdict) return {};
  if (names == TNames::Chinese) return *verdict == TDropVerdict::TooHigh ? "超限" : "合格";
  return *verdict == TDropVerdict::TooHigh ? "high" : "ok";
}

std::string_view TCircuitResult::Text(std::size_t column, TNames names) const {
  VD_EXPECTS(column <= OwnCaseColumn(TResultKind::LongestRun));
  if (column == ErrorColumn) return error;
  // Own-case columns 17 to 20 map to the same kind's column of the row's case and are read through
  // the branch below. With ownCase 3, column 19 becomes ResultColumn(SmallestSize, 3) == 11, so
  // smallestSize[3]. Without an own case they are empty.
  if (column > ErrorColumn) {
    if (!ownCase) return {};
    return Text(
        ResultColumn(static_cast<TResultKind>(column - OwnCaseColumn(TResultKind::Drop)), *ownCase),
        names);
  }
  // Below ErrorColumn a column splits into kind and case: column 14 is kind 14 / 4 == 3
  // (LongestRun) and case 14 % 4 == 2.
  const std::size_t which = column % DropCases.size();
  switch (static_cast<TResultKind>(column / DropCases.size())) {
    case TResultKind::Drop:
      return shown[which];
    case TResultKind::Verdict:
      return VerdictText(verdict[which], names);
    case TResultKind::SmallestSize:
      return smallestSize[which];
    case TResultKind::LongestRun:
      return longestRun[which];
  }
  // Not reached for the four kinds; it keeps every path returning.
  return {};
}

// Only the four drop columns 0 to 3 and the own-case drop column 17 carry a verdict; column 17 has
// none when the row gives no case.
std::optional<TDropVerdict> TCircuitResult::Mark(std::size_t column) const {
  if (column == OwnCaseColumn(TResultKind::Drop)) {
    return ownCase ? verdict[*ownCase] : std::nullopt;
  }
  return column < DropCases.size() ? verdict[column] : std::nullopt;
}

bool TCircuitResult::OverLimit() const {
  if (ownCase) return verdict[*ownCase] == TDropVerdict::TooHigh;
  // Without an own case, a single TooHigh among the four verdicts is enough; cases without data
  // have no verdict and never count.
  return std::find(verdict.begin(), verdict.end(), TDropVerdict::TooHigh) != verdict.end();
}

void TCircuitResult::Clear() {
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    shown[i].clear();
    verdict[i] = {};
    smallestSize[i].clear();
    longestRun[i].clear();
  }
  ownCase.reset();
  errorKind = TCircuitError::None;
  error.clear();
  input.reset();
  // The limit goes back to the default, so a row that fails before its limit is read reports
  // DropLimitPercent.
  limit = DropLimitPercent;
}

// Reads the luminaire and size tables once. Each text is first rewritten with the decimal symbol
// and then read with it, so every value is what the window reads from the same text in its fields.
TCircuitCalculator::TCircuitCalculator(std::string decimalSymbol, TCircuitOptions options)
    : decimalSymbol_(std::move(decimalSymbol)), options_(options) {
  const auto text = [this](std::string_view table) {
    return WithDecimalSymbol(table, decimalSymbol_);
  };
  for (const TLuminaireType& row : LuminaireTypes) {
    luminaires_.push_back({ReadSingle(text(row.powerFactor), decimalSymbol_),
                           ReadSingle(text(row.lossCoefficient), decimalSymbol_)});
  }
  for (const TConductorSize& row : ConductorSizes) {
    // shown keeps the size's text with the decimal symbol, for FindSize to match and for the
    // smallest-size results to print.
    TSize size{text(row.size), 0, 0, 0, 0, 0};
    size.value = ReadSingle(size.shown, decimalSymbol_);
    size.cuRValue = ReadSingle(text(row.cuR), decimalSymbol_);
    size.cuXValue = ReadSingle(text(row.cuX), decimalSymbol_);
    size.alRValue = ReadSingle(text(row.alR), decimalSymbol_);
    size.alXValue = ReadSingle(text(row.alX), decimalSymbol_);
    sizes_.push_back(std::move(size));
  }
  // A conductor whose R and X are both 0 has no data for the size.
  const auto inOrder = [this](std::vector<std::size_t>& candidates, float TSize::*R,
                              float TSize::*X) {
    // Walks the sizes in table order and keeps only those with data for this conductor. It turns
    // false as soon as a kept size has R or X above the kept one before it, yet every size with
    // data is still collected. With R 12.1, 7.41, 4.61 the order holds; a rise to 5.0 after 4.61
    // breaks it.
    bool ordered = true;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      const TSize& size = sizes_[i];
      if (size.*R == 0 && size.*X == 0) continue;
      if (!candidates.empty()) {
        const TSize& before = sizes_[candidates.back()];
        ordered = ordered && size.*R <= before.*R && size.*X <= before.*X;
      }
      candidates.push_back(i);
    }
    return ordered;
  };
  const bool copperInOrder = inOrder(copperSizes_, &TSize::cuRValue, &TSize::cuXValue);
  const bool aluminiumInOrder = inOrder(aluminiumSizes_, &TSize::alRValue, &TSize::alXValue);
  // The binary search in SmallestSizes relies on this flag, so it holds only when both conductors'
  // sizes fall in order.
  sizesInOrder_ = copperInOrder && aluminiumInOrder;
}

int TCircuitCalculator::FindLuminaire(std::string_view cell) {
  const std::string_view name = TrimBlanks(cell);
  // Names are matched as whole trimmed texts, byte for byte, with no case folding or unit handling
  // as for sizes.
  if (name == SocketSpelling) return SocketRow;
  for (std::size_t i = 0; i < LuminaireTypes.size(); ++i) {
    if (LuminaireTypes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int TCircuitCalculator::FindSize(std::string_view cell) const {
  const std::string_view name = TrimBlanks(cell);
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    // An exact text wins first: the table's own text or its rewrite with the decimal symbol. So
    // "2.5" is found even where the symbol is a comma.
    if (name == ConductorSizes[i].size || name == sizes_[i].shown) return static_cast<int>(i);
  }
  const std::string_view number = WithoutUnit(name);
  float value;
  // A text that is no number once its unit is removed names no size; the conversion error becomes
  // -1.
  try {
    value = ReadSingle(number, decimalSymbol_);
  } catch (const Exception&) {
    return -1;
  }
  // "." stands for every decimal symbol here: a size is no field of the window.
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    // Sizes are compared as floats, so "4", "4.0" and "4.00" all reach the same row; the first row
    // with that value wins.
    if (sizes_[i].value == value) return static_cast<int>(i);
  }
  return -1;
}

void TCircuitCalculator::Compute(const TCircuit& circuit, TCircuitResult& result) const {
  // The checks run in a fixed order and the first failure ends the row: empty luminaire, unknown
  // luminaire, empty size, unknown size, bad limit, bad own case, then the fields. An empty choice
  // is a Window error; an unknown name or a bad limit is an Input error.
  result.Clear();
  const auto fail = [&result](TCircuitError kind, std::string message) {
    result.errorKind = kind;
    result.error = std::move(message);
  };

  const std::string_view luminaireName = TrimBlanks(circuit.luminaire);
  const std::string_view sizeName = TrimBlanks(circuit.crossSection);
  if (luminaireName.empty()) {
    return fail(TCircuitError::Window, std::string(text::NoChoiceWords) + ": 灯具类型");
  }
  const int luminaire = FindLuminaire(luminaireName);
  if (luminaire < 0) {
    return fail(TCircuitError::Input, "未知的灯具类型 '" + Quotable(luminaireName) + "'");
  }
  if (sizeName.empty()) {
    return fail(TCircuitError::Window, std::string(text::NoChoiceWords) + ": 导线截面");
  }
  const int size = FindSize(sizeName);
  if (size < 0) {
    return fail(TCircuitError::Input, "未知的导线截面 '" + Quotable(sizeName) + "'");
  }
  float limit = options_.limit;
  // A blank limit cell keeps the run's limit from the options.
  if (const std::string_view own = TrimBlanks(circuit.limit); !own.empty()) {
    try {
      limit = ReadLimit(own, decimalSymbol_);
    } catch (const EOverflow&) {
      return fail(TCircuitError::Input, "允许压降 '" + Quotable(own) + "' 超出范围");
    } catch (const Exception&) {
      return fail(TCircuitError::Input, "允许压降 '" + Quotable(own) + "' 不是数字");
    }
  }

  const std::string_view conductorName = TrimBlanks(circuit.conductor);
  const std::string_view phasesName = TrimBlanks(circuit.phases);
  // An own case needs both cells. A row that fills only one of them is computed without an own
  // case and with no error.
  if (!conductorName.empty() && !phasesName.empty()) {
    std::variant<std::size_t, std::string> own = OwnCase(conductorName, phasesName);
    if (std::string* problem = std::get_if<std::string>(&own)) {
      return fail(TCircuitError::Input, std::move(*problem));
    }
    result.ownCase = std::get<std::size_t>(own);
  }

  // Set only once the names, the limit and the own case have passed; the verdicts and both
  // searches below use this row's limit.
  result.limit = limit;

  const TLuminaire& lamp = luminaires_[static_cast<std::size_t>(luminaire)];
  const TSize& conductor = sizes_[static_cast<std::size_t>(size)];
  TDropInput in{};
  try {
    // The table's values for the chosen luminaire and size. ReadDropFields takes a field's typed
    // text over them, and length and load, which have no table value, come only from the fields.
    const TDropInput table{.c = lamp.powerFactor,
                           .K = lamp.lossCoefficient,
                           .cuR = conductor.cuRValue,
                           .cuX = conductor.cuXValue,
                           .alR = conductor.alRValue,
                           .alX = conductor.alXValue,
                           .L = 0,
                           .P = 0};
    // Spreadsheets write a whole number as "100.0" or "1,000", people as "１００ ".
    const std::string length = WholeNumberCell(circuit.fields.length, decimalSymbol_);
    const std::string load = WholeNumberCell(circuit.fields.load, decimalSymbol_);
    TFieldTexts fields = circuit.fields;
    fields.length = length;
    fields.load = load;
    // The normalised length and load texts replace the typed ones before the fields are read.
    const auto read = ReadDropFields(fields, table, decimalSymbol_);
    if (const auto* stop = std::get_if<TFieldStop>(&read)) {
      std::string message(text::StopMessage(*stop));
      // The stop's text is the window's. For a length stop the length text is checked for a
      // fraction, for any other stop the load text, and the reason is added only when that text
      // has one.
      const bool ofLength = *stop == TFieldStop::LengthNotWhole;
      if (const std::string_view number = ofLength ? length : load;
          HasFraction(number, decimalSymbol_)) {
        message += ofLength ? "线路长度以整米计，" : "计算负荷以整瓦计，";
        message += "'";
        message += number;
        message += "' 不是整数";
      }
      return fail(TCircuitError::Window, std::move(message));
    }
    in = std::get<TDropInput>(read);
    // input is set only after a full read, so the values used exist exactly when the reading
    // succeeded.
    result.input = in;
  } catch (const Exception& failure) {
    return fail(TCircuitError::Window, text::ErrorBoxText(failure.Message()));
  }

  // One arithmetic mode for the row's every calculation.
  const TDropCalculator calculator;
  try {
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      if (const std::optional<float> percent = calculator.Case(in, DropCases[i])) {
        result.shown[i] = FormatDropPercent(*percent, decimalSymbol_);
        result.verdict[i] = DropVerdict(*percent, limit);
      } else {
        // A case without data shows NoDataText and keeps no verdict.
        result.shown[i] = NoDataText;
      }
    }
  } catch (const Exception& failure) {
    // This records the error but does not return. Texts already set stay, and the smallest sizes
    // and longest runs are still tried.
    fail(TCircuitError::Window, text::ErrorBoxText(failure.Message()));
  }
  // Both searches use the same calculator and the row's limit, and they run even after an error in
  // the cases.
  if (options_.smallestSizes) SmallestSizes(calculator, in, limit, result);
  if (options_.longestRuns) LongestRuns(calculator, in, limit, result);
}

// With 0 < c <= 1 and R and X falling from each size to the next, every step of the formula
// keeps the sizes in order (the factors have the same sign for all of them, rounding keeps
// order), and an overflow can only strike the first sizes, whose magnitudes are the largest: the
// sizes that are enough are the last ones, and a binary search finds the first of them. Else
// each size is tried from the smallest up.
void TCircuitCalculator::SmallestSizes(const TDropCalculator& calculator, const TDropInput& row,
                                       float limit, TCircuitResult& result) const {
  // The binary search also needs 0 < c <= 1, as the note above explains. Any other c, or sizes out
  // of order, takes the linear walk.
  const bool ordered = sizesInOrder_ && row.c > 0 && row.c <= 1;
  // A working copy: each trial overwrites both conductors' R and X with the candidate size's, and
  // the case reads the pair it uses. c, K, L and P stay the row's.
  TDropInput in = row;
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    const TDropCase which = DropCases[i];
    const std::vector<std::size_t>& candidates = IsCopper(which) ? copperSizes_ : aluminiumSizes_;
    const auto enough = [&](std::size_t k) {
      const TSize& size = sizes_[candidates[k]];
      in.cuR = size.cuRValue;
      in.cuX = size.cuXValue;
      in.alR = size.alRValue;
      in.alX = size.alXValue;
      try {
        const std::optional<float> percent = calculator.Case(in, which);
        // A size counts only if it has data and gets Accepted. A calculation that throws counts as
        // not enough, which keeps the overflowing first sizes below the point the binary search
        // looks for.
        return percent && DropVerdict(*percent, limit) == TDropVerdict::Accepted;
      } catch (const Exception&) {
        return false;
      }
    };
    std::size_t first = 0;
    if (ordered) {
      // Finds the first candidate that is enough in [first, last). With five candidates of which
      // the last three are enough: middle 2 is enough (last = 2), middle 1 is not (first = 2), and
      // the search ends at 2.
      std::size_t last = candidates.size();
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
    // first equals the number of candidates when no size is enough, whichever search ran, and then
    // the text is NoSizeText.
    result.smallestSize[i] =
        first < candidates.size() ? sizes_[candidates[first]].shown : std::string(NoSizeText);
  }
}

void TCircuitCalculator::LongestRuns(const TDropCalculator& calculator, const TDropInput& row,
                                     float limit, TCircuitResult& result) const {
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    // The calculator gives one kind for each case: whole metres, no length that keeps below the
    // limit, or no data.
    const TLongestRun run = calculator.LongestRun(row, DropCases[i], limit);
    switch (run.kind) {
      case TLongestRun::TKind::Metres:
        // The metres are written by std::to_string, with no decimal symbol applied.
        result.longestRun[i] = std::to_string(run.metres);
        break;
      case TLongestRun::TKind::None:
        result.longestRun[i] = NoSizeText;
        break;
      case TLongestRun::TKind::NoData:
        result.longestRun[i] = NoDataText;
        break;
    }
  }
}

}  // namespace vd::schedule

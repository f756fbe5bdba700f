// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/header.h"

#include <algorithm>

#include "core/contract.h"
#include "schedule/engine/names.h"

namespace vd::schedule {
namespace {

// The normal forms of every column's names, made once.
struct TColumnNames {
  // Each input column's normal names in the order english, chinese, then each non-empty other
  // name. Input() searches columns in order, so the first column that lists a name wins.
  std::array<std::vector<std::string>, InputColumns.size()> input;
  // Each result column's English and Chinese names.
  std::array<std::array<std::string, 2>, ResultColumns> output;

  // Builds every normal form once through NormalName, so a header cell normalized the same way can
  // be matched by plain string equality. The unused slots of otherNames are skipped.
  TColumnNames() {
    for (std::size_t c = 0; c < InputColumns.size(); ++c) {
      const TColumnName& column = InputColumns[c];
      input[c].push_back(NormalName(column.english));
      input[c].push_back(NormalName(column.chinese));
      for (const std::string_view other : column.otherNames) {
        if (!other.empty()) input[c].push_back(NormalName(other));
      }
    }
    for (std::size_t j = 0; j < ResultColumns; ++j) {
      output[j] = {NormalName(ResultName(j, TNames::English)),
                   NormalName(ResultName(j, TNames::Chinese))};
    }
  }
  // Linear search over the names of all fourteen columns. The index it returns is into
  // InputColumns, whose order matches TColumn, so it also indexes THeader::position.
  std::optional<std::size_t> Input(const std::string& normal) const {
    for (std::size_t c = 0; c < input.size(); ++c) {
      if (std::find(input[c].begin(), input[c].end(), normal) != input[c].end()) return c;
    }
    return std::nullopt;
  }
  // Matches either the English or the Chinese result name. The index is a result column: below
  // OutputColumns.size() for the OutputColumns, and at or above it for the own-case columns.
  std::optional<std::size_t> Output(const std::string& normal) const {
    for (std::size_t j = 0; j < output.size(); ++j) {
      if (output[j][0] == normal || output[j][1] == normal) return j;
    }
    return std::nullopt;
  }
};

// Function-local static: the language runs its construction once, on the first call, even when
// threads reach that call together. Every ReadHeader then shares it.
const TColumnNames& ColumnNames() {
  static const TColumnNames names;
  return names;
}

// How a missing column appears in a message, e.g. "luminaire（灯具类型）".
std::string Described(const TColumnName& column) {
  return std::string(column.english) + "（" + std::string(column.chinese) + "）";
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

}  // namespace

// Result columns number the OutputColumns first and the own-case columns after them. With 17
// output columns, column 18 gives own index 1, "case_verdict".
std::string_view ResultName(std::size_t column, TNames names) {
  VD_EXPECTS(column < ResultColumns);
  const bool chinese = names == TNames::Chinese;
  if (column < OutputColumns.size()) {
    return chinese ? OutputColumnsChinese[column] : OutputColumns[column];
  }
  const std::size_t own = column - OutputColumns.size();
  return chinese ? OwnCaseColumnsChinese[own] : OwnCaseColumns[own];
}

// Each header cell adds one entry to output, so output.size() equals the cell count. A name seen
// again puts its English name in twice, and the later cell wins. Cells that name nothing are
// listed in unused, trimmed, with NULs shown.
THeader ReadHeader(const std::vector<std::string>& names) {
  THeader header;
  const TColumnNames& known = ColumnNames();
  int chineseNames = 0;
  for (const std::string& name : names) {
    const std::string normal = NormalName(name);
    header.output.emplace_back();
    // A cell whose normal form is empty (only blanks, '_' or '-') matches no column and is not
    // listed as unused.
    if (const std::optional<std::size_t> c = normal.empty() ? std::nullopt : known.Input(normal)) {
      if (header.position[*c]) header.twice.push_back(std::string(InputColumns[*c].english));
      header.position[*c] = header.output.size() - 1;
      // Only required columns vote on the language, and a name with any byte of 0x80 or above
      // counts as Chinese.
      if (InputColumns[*c].required && !IsAscii(name)) ++chineseNames;
    } else if (const std::optional<std::size_t> j =
                   normal.empty() ? std::nullopt : known.Output(normal)) {
      if (header.outputPresent[*j]) {
        header.twice.push_back(std::string(ResultName(*j, TNames::English)));
      }
      header.outputPresent[*j] = true;
      header.output.back() = j;
    } else if (!normal.empty()) {
      header.unused.push_back(Quotable(TrimBlanks(name)));
    }
  }
  for (std::size_t c = 0; c < InputColumns.size(); ++c) {
    if (InputColumns[c].required && !header.position[c]) {
      header.missing.push_back(Described(InputColumns[c]));
    }
  }
  // Chinese needs a strict majority of the required columns found. For example, 2 of 4 in Chinese
  // gives 4 > 4, which is false, so a tie stays English.
  header.chinese = 2 * chineseNames > header.RequiredFound();
  return header;
}

// Each input text is a view into the row's own field. A column the header lacks, or a cell past
// the row's end, reads as an empty view.
TCircuit CircuitOf(const THeader& header, const std::vector<std::string>& fields) {
  const auto text = [&](TColumn column) -> std::string_view {
    const auto& at = header.position[static_cast<std::size_t>(column)];
    return at && *at < fields.size() ? std::string_view(fields[*at]) : std::string_view();
  };
  return TCircuit{.luminaire = text(TColumn::Luminaire),
                  .crossSection = text(TColumn::CrossSection),
                  .fields = {.powerFactor = text(TColumn::PowerFactor),
                             .lossCoefficient = text(TColumn::LossCoefficient),
                             .cuR = text(TColumn::CuR),
                             .cuX = text(TColumn::CuX),
                             .alR = text(TColumn::AlR),
                             .alX = text(TColumn::AlX),
                             .length = text(TColumn::Length),
                             .load = text(TColumn::Load)},
                  .limit = text(TColumn::Limit),
                  .conductor = text(TColumn::Conductor),
                  .phases = text(TColumn::Phases)};
}

}  // namespace vd::schedule

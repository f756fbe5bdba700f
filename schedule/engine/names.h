// SPDX-License-Identifier: GPL-3.0-or-later
// Small text rules of the schedule: names and blanks, as spreadsheets leave them.
//
//   TrimBlanks("\u3000高压钠灯\t") == "高压钠灯"   (spaces, tabs, line breaks, no-break and
//                                                 ideographic spaces, zero-width ones)
//   NormalName(" Power Factor ") == "powerfactor"  (blanks, '_' and '-' dropped, ASCII and
//   NormalName("ＣＯＳ Φ") == "cosφ"                fullwidth letters folded, Φ as φ, a unit in
//   NormalName("线路长度（m）") == "线路长度"       brackets at the end dropped)
//   WholeNumberCell("1,000.00", ".") == "1000"     (a whole number as spreadsheets write it:
//   WholeNumberCell("１００ ", ".") == "100"         trimmed, fullwidth digits folded, zeros
//   WholeNumberCell("27.000", ",") == "27000"        after the decimal symbol and thousands
//   WholeNumberCell("12.5", ".") == "12.5"           separators that are not it dropped; any
//   WholeNumberCell("1,00", ".") == "1,00"           other text trimmed and folded only)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vd::schedule {

std::string_view TrimBlanks(std::string_view text);
std::string NormalName(std::string_view text);
inline bool SameName(std::string_view text, std::string_view name) {
  return NormalName(text) == NormalName(name);
}
std::string WholeNumberCell(std::string_view text, std::string_view decimalSymbol);
// Whether a cell is a number with a fraction, such as "12.5", as WholeNumberCell leaves it.
bool HasFraction(std::string_view number, std::string_view decimalSymbol);
// The text with each NUL shown as "<NUL>", for a message that quotes it.
std::string Quotable(std::string_view text);
// A record of no text at all, such as a spreadsheet's row of empty cells: {"", ""} but not {" "}.
bool NoText(const std::vector<std::string>& fields);

}  // namespace vd::schedule

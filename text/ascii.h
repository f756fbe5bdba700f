// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII letters without regard to case, as Excel's sheet names, a zip's part names, file
// extensions and a list's typed prefix compare; every other byte, those of UTF-8 included,
// stands for itself.
//
//   LowerAscii('Q') == 'q'    LowerAscii('\xC3') == '\xC3'    UpperAscii('b') == 'B'
//   LowerAscii("XL/Workbook.xml") == "xl/workbook.xml"
//   SameIgnoringAsciiCase("Sheet1", "SHEET1")    !SameIgnoringAsciiCase("Ä", "ä")
//   StartsWithIgnoringAsciiCase("LED 灯", "led")  EndsWithIgnoringAsciiCase("结果.XLSX", ".xlsx")
#pragma once

#include <string>
#include <string_view>

namespace vd::text {

constexpr char LowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

constexpr char UpperAscii(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = LowerAscii(ch);
  return lower;
}

constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         SameIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace vd::text

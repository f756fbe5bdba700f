// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/text.h"

namespace vd::schedule {
namespace {

// Only space and tab count as blanks; newlines and other whitespace are kept.
bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

char Lower(char ch) {
  // Only ASCII letters are lowered; every other byte, including each byte of a multi-byte UTF-8
  // character, passes unchanged.
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only text is trimmed, and name is taken as given, so a name with blanks around it never matches.
// Lengths are compared first, then byte by byte.
bool SameName(std::string_view text, std::string_view name) {
  text = TrimBlanks(text);
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != Lower(name[i])) return false;
  }
  return true;
}

}  // namespace vd::schedule

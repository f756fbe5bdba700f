// SPDX-License-Identifier: GPL-3.0-or-later
// Small text rules of the schedule: names, blanks and UTF-8.
//
//   TrimBlanks("  高压钠灯\t") == "高压钠灯"          (spaces and tabs)
//   SameName(" Length_M ", "length_m")                (ASCII letters without regard to case)
//   ValidUtf8Prefix("ab\xFF") == 2                    (overlong forms, surrogates, codes above
//                                                      U+10FFFF and stray bytes are invalid)
//   RepairedUtf8("ab\xFFc") == "ab\uFFFDc"            (one U+FFFD for each bad byte)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vd::schedule {

std::string_view TrimBlanks(std::string_view text);
bool SameName(std::string_view text, std::string_view name);
std::size_t ValidUtf8Prefix(std::string_view text);
inline bool IsValidUtf8(std::string_view text) {
  return ValidUtf8Prefix(text) == text.size();
}
std::string RepairedUtf8(std::string_view text);
// The code of a text that is exactly one well-formed character.
//   SingleCharacter(",") == U','   SingleCharacter("ab") == std::nullopt
std::optional<char32_t> SingleCharacter(std::string_view text);

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and UTF-16, the two forms every text of the program takes: UTF-8 inside, UTF-16 where a
// system or a file format wants it. Overlong forms, surrogates, codes above U+10FFFF and stray
// bytes are not UTF-8; a lone surrogate is not UTF-16.
//
//   ValidUtf8Prefix("ab\xFF") == 2           RepairedUtf8("ab\xFFc") == "ab\uFFFDc"
//   DecodeUtf8("汉x") == {U'汉', 3}          EncodeUtf8(U'汉') == "汉"
//   SingleCharacter(",") == U','             SingleCharacter("ab") == std::nullopt
//   Utf16FromUtf8("a汉") == u"a汉"           Utf8FromUtf16(u"\xD800") == "\uFFFD" (repaired)
//   Utf16Length("a😀") == 3                  DecodeUtf16(u"😀x") == {U'😀', 2}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vd::text {

// The well-formed character at the start of text, and its length; length 0 when there is none.
struct TDecoded {
  char32_t code = 0;
  std::size_t length = 0;
};
TDecoded DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t code);
std::string EncodeUtf8(char32_t code);

std::size_t ValidUtf8Prefix(std::string_view text);
inline bool IsValidUtf8(std::string_view text) {
  return ValidUtf8Prefix(text) == text.size();
}
// One U+FFFD for each byte that is not part of a well-formed character.
std::string RepairedUtf8(std::string_view text);
std::optional<char32_t> SingleCharacter(std::string_view text);
// The characters' codes; a bad byte is U+FFFD.
std::u32string CodePoints(std::string_view utf8);

// Bad bytes and lone surrogates each become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);
// The units Utf16FromUtf8 gives, without making them.
std::size_t Utf16Length(std::string_view utf8);
// The character at the start of a UTF-16 text and its units: a pair, or one unit (a lone
// surrogate is U+FFFD); length 0 for an empty text.
TDecoded DecodeUtf16(std::u16string_view text);

}  // namespace vd::text

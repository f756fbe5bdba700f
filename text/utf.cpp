// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf.h"

namespace vd::text {

TDecoded DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t code;
  // 0xC0 and 0xC1 are left out, as they could only begin overlong two-byte forms; leads above 0xF4
  // would pass U+10FFFF, and a continuation byte standing as a lead falls to the else.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong three- and four-byte forms and surrogates are refused: E0 80 80 gives 0, below 0x800;
  // ED A0 80 gives 0xD800; F4 90 80 80 gives 0x110000.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return {};
  }
  return {code, length};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string EncodeUtf8(char32_t code) {
  std::string out;
  AppendUtf8(out, code);
  return out;
}

std::size_t ValidUtf8Prefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = DecodeUtf8(text.substr(at)).length;
    if (length == 0) break;
    at += length;
  }
  return at;
}

std::string RepairedUtf8(std::string_view text) {
  std::string out;
  // Each pass copies the valid prefix, then puts one U+FFFD for exactly the one byte after it:
  // "ab\xFFc" gives "ab" and U+FFFD, then "c" on the second pass; a cut E6 B1 costs two U+FFFD,
  // since B1 alone begins nothing.
  for (;;) {
    const std::size_t valid = ValidUtf8Prefix(text);
    out += text.substr(0, valid);
    if (valid == text.size()) return out;
    out += "\uFFFD";
    text.remove_prefix(valid + 1);
  }
}

std::optional<char32_t> SingleCharacter(std::string_view text) {
  const TDecoded first = DecodeUtf8(text);
  // Empty text decodes to length 0, and a text longer than its first character is refused.
  if (first.length == 0 || first.length != text.size()) return std::nullopt;
  return first.code;
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) {
    const TDecoded next = DecodeUtf8(utf8);
    out += next.length == 0 ? U'\uFFFD' : next.code;
    utf8.remove_prefix(next.length == 0 ? 1 : next.length);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  // No character takes more UTF-16 units than UTF-8 bytes, and a bad byte gives one unit, so this
  // reserve is never outgrown.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const TDecoded next = DecodeUtf8(utf8);
    const char32_t code = next.length == 0 ? U'\uFFFD' : next.code;
    utf8.remove_prefix(next.length == 0 ? 1 : next.length);
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // For U+1F600: 0xF600 >> 10 = 0x3D and 0xF600 & 0x3FF = 0x200, giving D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  while (!utf16.empty()) {
    // DecodeUtf16 returns a length of at least 1 for any non-empty text, so the loop ends.
    const TDecoded next = DecodeUtf16(utf16);
    AppendUtf8(out, next.code);
    utf16.remove_prefix(next.length);
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  while (!utf8.empty()) {
    const TDecoded next = DecodeUtf8(utf8);
    // A bad byte leaves code at TDecoded's default 0 and counts one unit, the same one unit U+FFFD
    // takes in Utf16FromUtf8.
    units += next.code >= 0x10000 ? 2 : 1;
    utf8.remove_prefix(next.length == 0 ? 1 : next.length);
  }
  return units;
}

TDecoded DecodeUtf16(std::u16string_view text) {
  if (text.empty()) return {};
  const char32_t unit = text[0];
  if (unit >= 0xD800 && unit < 0xDC00 && text.size() > 1 && text[1] >= 0xDC00 && text[1] < 0xE000) {
    return {0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00), 2};
  }
  // A high surrogate without a low one after it, or a low one on its own, costs one unit.
  if (unit >= 0xD800 && unit < 0xE000) return {U'\uFFFD', 1};
  return {unit, 1};
}

}  // namespace vd::text

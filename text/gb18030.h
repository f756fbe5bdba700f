// SPDX-License-Identifier: GPL-3.0-or-later
// GB18030, the Chinese national encoding that contains GBK and GB2312: what Excel and WPS on
// Chinese Windows write when they save a CSV. The system's converter does the work (iconv, or
// Windows' code page 54936); there is no table of our own.
//
//   Utf8FromGb18030("\xB8\xDF\xD1\xB9") == "高压"      Utf8FromGb18030("\xB8") == std::nullopt
//   Gb18030FromUtf8("高压") == "\xB8\xDF\xD1\xB9"       (every Unicode character has a form)
// ASCII stands for itself in both directions, without a call to the converter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vd::text {

// std::nullopt when the bytes are not GB18030 (a cut or unknown sequence).
std::optional<std::string> Utf8FromGb18030(std::string_view gb18030);
// As above, with each byte that begins no character as U+FFFD.
std::string RepairedUtf8FromGb18030(std::string_view gb18030);
// The UTF-8 must be well formed (checked in the builds with tests); elsewhere a bad byte
// becomes the form of U+FFFD.
std::string Gb18030FromUtf8(std::string_view utf8);

// Inline, eight bytes at a time: every field of a schedule is asked.
inline bool IsAscii(std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
  }
  return true;
}

}  // namespace vd::text

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/gb18030.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/contract.h"
#include "text/utf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace vd::text {
namespace {

#ifdef _WIN32

// Wine has no GB18030 code page: there GBK, the same but for its four-byte codes, does.
UINT Gb18030CodePage() {
  static const UINT page = IsValidCodePage(54936) ? 54936 : 936;
  return page;
}

std::optional<std::u16string> Utf16From(UINT codePage, std::string_view bytes) {
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(out.data()), units);
  return out;
}

std::string BytesFrom(UINT codePage, std::u16string_view text) {
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int bytes = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), nullptr,
                                        0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), out.data(), bytes, nullptr,
                      nullptr);
  return out;
}

#else

// One conversion descriptor for each direction and thread: opening one costs more than most
// conversions.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    }
  }
  ~TConverter() { iconv_close(handle_); }
  static bool Exists(const char* to, const char* from) {
    const iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(handle);
    return true;
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  std::optional<std::string> Convert(std::string_view in) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 8, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    std::size_t done = 0;
    for (;;) {
      char* to = out.data() + done;
      std::size_t toLeft = out.size() - done;
      const std::size_t result = iconv(handle_, &from, &fromLeft, &to, &toLeft);
      done = out.size() - toLeft;
      if (result != static_cast<std::size_t>(-1)) break;
      if (errno != E2BIG) return std::nullopt;
      out.resize(out.size() * 2);
    }
    out.resize(done);
    return out;
  }

 private:
  iconv_t handle_;
};

// Where the C library converts only from GB18030 (musl, in WebAssembly), the way back is read
// off its own decoder: the two-byte codes by trying each, and the four-byte codes of the Basic
// Multilingual Plane, which number in order the characters that have no two-byte code.
class TReverseGb18030 {
 public:
  TReverseGb18030() {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::optional<std::string> utf8 = Utf8FromGb18030(std::string_view(bytes, 2));
        if (!utf8) continue;
        const std::u32string codes = CodePoints(*utf8);
        if (codes.size() == 1 && codes[0] >= 0x80 && codes[0] < 0x10000) {
          twoByte_[codes[0]] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
      }
    }
    std::uint32_t below = 0;
    for (std::size_t code = 0; code < twoByte_.size(); ++code) {
      twoByteBelow_[code] = below;
      if (twoByte_[code] != 0) ++below;
    }
  }

  void Append(std::string& out, char32_t code) const {
    if (code < 0x80) {
      out += static_cast<char>(code);
      return;
    }
    if (code < 0x10000 && twoByte_[code] != 0) {
      out += static_cast<char>(twoByte_[code] >> 8);
      out += static_cast<char>(twoByte_[code] & 0xFF);
      return;
    }
    const std::uint32_t index =
        code < 0x10000 ? code - 0x80 - twoByteBelow_[code] : code - 0x10000 + (0x90 - 0x81) * 12600;
    const char bytes[] = {
        static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
        static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
    // What the decoder does not read back as the character is no form of it.
    const std::optional<std::string> back = Utf8FromGb18030(std::string_view(bytes, 4));
    if (back && *back == EncodeUtf8(code)) {
      out.append(bytes, 4);
    } else {
      out += '?';
    }
  }

 private:
  std::vector<std::uint16_t> twoByte_ = std::vector<std::uint16_t>(0x10000);
  std::vector<std::uint32_t> twoByteBelow_ = std::vector<std::uint32_t>(0x10000);
};

#endif

// The length of the sequence at the start by the encoding's framing alone: one byte below 0x80,
// two bytes from 0x81-0xFE and 0x40-0xFE but 0x7F, four bytes alternating 0x81-0xFE and
// 0x30-0x39; 0 when none fits.
std::size_t Gb18030CharacterLength(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at(0) < 0x80) return 1;
  if (at(0) == 0x80 || at(0) == 0xFF || bytes.size() < 2) return 0;
  if (at(1) >= 0x40 && at(1) <= 0xFE && at(1) != 0x7F) return 2;
  if (at(1) >= 0x30 && at(1) <= 0x39 && bytes.size() >= 4 && at(2) >= 0x81 && at(2) <= 0xFE &&
      at(3) >= 0x30 && at(3) <= 0x39) {
    return 4;
  }
  return 0;
}

}  // namespace

std::optional<std::string> Utf8FromGb18030(std::string_view gb18030) {
  if (IsAscii(gb18030)) return std::string(gb18030);
#ifdef _WIN32
  const std::optional<std::u16string> wide = Utf16From(Gb18030CodePage(), gb18030);
  if (!wide) return std::nullopt;
  return Utf8FromUtf16(*wide);
#else
  thread_local TConverter converter("UTF-8", "GB18030");
  static const bool native = TConverter::Exists("GB18030", "UTF-8");
  if (native) return converter.Convert(gb18030);
  // musl reads the four-byte codes beyond the Basic Multilingual Plane wrongly; they follow
  // the code points in order from U+10000 at 90 30 81 30.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = 0; at < gb18030.size();) {
    const std::size_t length = Gb18030CharacterLength(gb18030.substr(at));
    if (length == 4 && static_cast<unsigned char>(gb18030[at]) >= 0x90) {
      const std::optional<std::string> before = converter.Convert(gb18030.substr(from, at - from));
      if (!before) return std::nullopt;
      out += *before;
      const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(gb18030[at + i]); };
      const char32_t code = 0x10000 + (byte(0) - 0x90) * 12600 + (byte(1) - 0x30) * 1260 +
                            (byte(2) - 0x81) * 10 + (byte(3) - 0x30);
      if (code > 0x10FFFF) return std::nullopt;
      AppendUtf8(out, code);
      from = at + 4;
    }
    at += length == 0 ? 1 : length;
  }
  const std::optional<std::string> rest = converter.Convert(gb18030.substr(from));
  if (!rest) return std::nullopt;
  return out + *rest;
#endif
}

std::string RepairedUtf8FromGb18030(std::string_view gb18030) {
  if (std::optional<std::string> whole = Utf8FromGb18030(gb18030)) return *whole;
  std::string out;
  std::size_t at = 0;
  while (at < gb18030.size()) {
    const std::size_t length = Gb18030CharacterLength(gb18030.substr(at));
    const std::optional<std::string> one =
        length == 0 ? std::nullopt : Utf8FromGb18030(gb18030.substr(at, length));
    out += one ? *one : std::string("\uFFFD");
    at += one ? length : 1;
  }
  return out;
}

std::string Gb18030FromUtf8(std::string_view utf8) {
  VD_EXPECTS(IsValidUtf8(utf8));
  if (IsAscii(utf8)) return std::string(utf8);
#ifdef _WIN32
  return BytesFrom(Gb18030CodePage(), Utf16FromUtf8(utf8));
#else
  static const bool native = TConverter::Exists("GB18030", "UTF-8");
  const std::string repaired = RepairedUtf8(utf8);
  if (!native) {
    static const TReverseGb18030 reverse;
    std::string out;
    for (const char32_t code : CodePoints(repaired)) reverse.Append(out, code);
    return out;
  }
  thread_local TConverter converter("GB18030", "UTF-8");
  if (std::optional<std::string> whole = converter.Convert(repaired)) return *whole;
  // A character the converter has no form for (a private-use code, say) costs itself alone.
  std::string out;
  for (const char32_t code : CodePoints(repaired)) {
    out += converter.Convert(EncodeUtf8(code)).value_or("?");
  }
  return out;
#endif
}

}  // namespace vd::text

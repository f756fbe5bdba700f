// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/gb18030.h"

#include <cerrno>
#include <stdexcept>

#include "text/utf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace vd::text {
namespace {

#ifdef _WIN32

constexpr UINT Gb18030CodePage = 54936;

std::optional<std::u16string> Utf16From(UINT codePage, std::string_view bytes) {
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                      static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(out.data()),
                      units);
  return out;
}

std::string BytesFrom(UINT codePage, std::u16string_view text) {
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int bytes = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), nullptr,
                                        0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), out.data(), bytes,
                      nullptr, nullptr);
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

bool IsAscii(std::string_view bytes) {
  for (const char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

std::optional<std::string> Utf8FromGb18030(std::string_view gb18030) {
  if (IsAscii(gb18030)) return std::string(gb18030);
#ifdef _WIN32
  const std::optional<std::u16string> wide = Utf16From(Gb18030CodePage, gb18030);
  if (!wide) return std::nullopt;
  return Utf8FromUtf16(*wide);
#else
  thread_local TConverter converter("UTF-8", "GB18030");
  return converter.Convert(gb18030);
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
  if (IsAscii(utf8)) return std::string(utf8);
#ifdef _WIN32
  return BytesFrom(Gb18030CodePage, Utf16FromUtf8(utf8));
#else
  thread_local TConverter converter("GB18030", "UTF-8");
  const std::string repaired = RepairedUtf8(utf8);
  return converter.Convert(repaired).value_or(std::string());
#endif
}

}  // namespace vd::text

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/decimal_symbol.h"

#include <windows.h>

#include "platform/decimal_symbol.h"

namespace vd::platform {

std::string ReadLocaleDecimalSymbol() {
  wchar_t buffer[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  std::u32string first;
  // The length counts the terminating null, so over 1 means at least one character; if the call
  // fails or the symbol is empty, first stays empty and DecimalSymbolFrom decides.
  if (length > 1) {
    const auto high = static_cast<char32_t>(buffer[0]);
    const auto low = static_cast<char32_t>(buffer[1]);
    // A high surrogate followed by a low one is joined into one code point: 0xD801 with 0xDC00
    // gives 0x10000 + (1 << 10) + 0 = 0x10400. Only the first code point is kept.
    if (high >= 0xD800 && high < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
      first.push_back(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
    } else {
      first.push_back(high);
    }
  }
  return DecimalSymbolFrom(first);
}

}  // namespace vd::platform

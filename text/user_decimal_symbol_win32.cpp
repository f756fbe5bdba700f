// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "text/decimal_symbol.h"
#include "text/user_decimal_symbol.h"
#include "text/utf.h"

namespace vd::text {

std::string UserDecimalSymbol() {
  wchar_t buffer[8] = {};
  // The count returned includes the terminating null and is 0 on failure, so length - 1 characters
  // are kept and a failure gives an empty point, hence ".".
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
  const std::u16string point(reinterpret_cast<const char16_t*>(buffer),
                             length > 1 ? static_cast<std::size_t>(length - 1) : 0);
  return DecimalSymbolFrom(CodePoints(Utf8FromUtf16(point)));
}

}  // namespace vd::text

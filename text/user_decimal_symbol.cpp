// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/user_decimal_symbol.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

#include "text/decimal_symbol.h"

namespace vd::text {

std::string UserDecimalSymbol() {
  std::u32string point;
  // An empty locale name takes the locale from the environment; when that fails, point stays empty
  // and DecimalSymbolFrom gives ".".
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* text = std::localeconv()->decimal_point;
    std::mbstate_t state{};
    wchar_t first = 0;
    // Only the first multibyte character is decoded; 0 (an empty decimal point), -1 (an invalid
    // sequence) and -2 (a cut one) all leave point empty.
    const std::size_t length = std::mbrtowc(&first, text, std::strlen(text), &state);
    if (length != 0 && length != static_cast<std::size_t>(-1) &&
        length != static_cast<std::size_t>(-2)) {
      point.push_back(static_cast<char32_t>(first));
    }
  }
  std::setlocale(LC_ALL, "C");
  return DecimalSymbolFrom(point);
}

}  // namespace vd::text

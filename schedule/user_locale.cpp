// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/user_locale.h"

#ifdef _WIN32
#include "platform/win32/decimal_symbol.h"
#else
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/decimal_symbol.h"
#endif

namespace vd::schedule {

#ifdef _WIN32

std::string UserDecimalSymbol() {
  return platform::ReadLocaleDecimalSymbol();
}

#else

// The program runs in the "C" locale otherwise, so that nothing else depends on the user's.
std::string UserDecimalSymbol() {
  std::u32string point;
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* text = std::localeconv()->decimal_point;
    std::mbstate_t state{};
    wchar_t first = 0;
    const std::size_t length = std::mbrtowc(&first, text, std::strlen(text), &state);
    if (length != 0 && length != static_cast<std::size_t>(-1) &&
        length != static_cast<std::size_t>(-2)) {
      point.push_back(static_cast<char32_t>(first));
    }
  }
  std::setlocale(LC_ALL, "C");
  return platform::DecimalSymbolFrom(point);
}

#endif

}  // namespace vd::schedule

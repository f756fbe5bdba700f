// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal symbol of the user's locale, by the window's rule (platform/decimal_symbol.h):
// the locale's decimal point as the C library (Linux: LC_ALL, LC_NUMERIC, LANG) or the regional
// settings (Windows) give it, its first character, "." when it is unusable.
//   LC_ALL=de_DE.UTF-8 -> ","      LC_ALL=C -> "."
#pragma once

#include <string>

namespace vd::schedule {

std::string UserDecimalSymbol();

}  // namespace vd::schedule

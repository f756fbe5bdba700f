// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal symbol of the user's locale, by the rule of text/decimal_symbol.h: on Windows the
// regional settings, elsewhere the C library's locale (LC_ALL, LC_NUMERIC, LANG).
//   LC_ALL=de_DE.UTF-8 -> ","      LC_ALL=C -> "."
// Elsewhere than Windows the process is left in the "C" locale, so that nothing else depends on
// the user's.
#pragma once

#include <string>

namespace vd::text {

std::string UserDecimalSymbol();

}  // namespace vd::text

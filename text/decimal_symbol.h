// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal symbol numbers are read and written with: the first character of the locale's
// decimal point, as UTF-8. "." when the locale gives none, or gives one that could not separate
// a fraction: a digit of any script, a blank, a sign, an exponent letter, a control or format
// character, a surrogate or private-use code.
//
//   DecimalSymbolFrom(U",")  == ","      DecimalSymbolFrom(U"\u066B") == "\u066B" (Arabic)
//   DecimalSymbolFrom(U"")   == "."      DecimalSymbolFrom(U"\u0663") == "." (a digit)
//
// A symbol given as text, by an option or a page's field, must be one character that this rule
// keeps:  IsDecimalSymbol(",") and IsDecimalSymbol("٫") hold; IsDecimalSymbol(",,"),
// IsDecimalSymbol("") and IsDecimalSymbol("5") do not.
//
// Each platform reads the locale's decimal point and passes it here, at start-up and whenever
// the system announces a change of its settings.
#pragma once

#include <string>
#include <string_view>

namespace vd::text {

std::string DecimalSymbolFrom(std::u32string_view localeDecimalPoint);
bool IsDecimalSymbol(std::string_view symbol);

}  // namespace vd::text

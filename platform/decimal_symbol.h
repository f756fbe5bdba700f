// The decimal symbol numbers are read and written with: the first character of the locale's
// decimal point, as UTF-8. "." when the locale gives none, or gives one that could not separate
// a fraction (a digit, a blank, a sign, an exponent letter, a control character).
//
//   DecimalSymbolOf(QLocale(QLocale::German)) == ","
//   DecimalSymbolOf(QLocale::c())             == "."
#pragma once

#include <string>

#include <QLocale>

namespace vd::platform {

std::string DecimalSymbolOf(const QLocale& locale);

}  // namespace vd::platform

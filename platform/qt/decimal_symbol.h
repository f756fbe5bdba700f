// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal symbol of a Qt locale, by the rules of text/decimal_symbol.h.
//
//   DecimalSymbolOf(QLocale(QLocale::German)) == ","
//   DecimalSymbolOf(QLocale::c())             == "."
#pragma once

#include <string>

#include <QLocale>

namespace vd::platform {

std::string DecimalSymbolOf(const QLocale& locale);

}  // namespace vd::platform

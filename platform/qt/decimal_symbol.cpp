// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/decimal_symbol.h"

#include "platform/qt/controls.h"
#include "text/decimal_symbol.h"
#include "text/utf.h"

namespace vd::platform {

std::string DecimalSymbolOf(const QLocale& locale) {
  // Takes Qt's decimal point as UTF-8, splits it into code points, and hands them to
  // text::DecimalSymbolFrom, which picks the symbol.
  return text::DecimalSymbolFrom(text::CodePoints(FromQString(locale.decimalPoint())));
}

}  // namespace vd::platform

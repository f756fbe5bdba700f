// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/decimal_symbol.h"

#include <QString>

#include "text/decimal_symbol.h"

namespace vd::platform {

std::string DecimalSymbolOf(const QLocale& locale) {
  const QList<uint> codes = locale.decimalPoint().toUcs4();
  const std::u32string point(codes.begin(), codes.end());
  return text::DecimalSymbolFrom(point);
}

}  // namespace vd::platform

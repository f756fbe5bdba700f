/*
 * Picks the decimal symbol from a QLocale: the first character of its decimal point, with a
 * surrogate pair kept whole, or "." when the point is empty or its first character could not
 * separate a fraction.
 */
#include "platform/decimal_symbol.h"

#include <QString>
#include <QStringView>

namespace vd::platform {

std::string DecimalSymbolOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.isEmpty()) return ".";
  const qsizetype length = point.at(0).isHighSurrogate() && point.size() > 1 ? 2 : 1;
  const QString first = point.left(length);
  const char32_t code = first.toUcs4().value(0);
  const bool unusable = QChar::isDigit(code) || QChar::isSpace(code) || !QChar::isPrint(code) ||
                        code == '+' || code == '-' || code == 'e' || code == 'E';
  return unusable ? "." : first.toStdString();
}

}  // namespace vd::platform

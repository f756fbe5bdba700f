// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/colours.h"

#include <QApplication>
#include <QPalette>

namespace vd::platform {

QColor ToQColor(TColor colour) {
  if (!IsSystemColour(colour)) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
  }
  const QPalette palette = QApplication::palette();
  switch (colour) {
    case clWindow:
      return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText:
      return palette.color(QPalette::Active, QPalette::WindowText);
    case clCaptionText:
      // The text of an active title bar: the palette's text on its highlight.
      return palette.color(QPalette::Active, QPalette::HighlightedText);
    case clBtnFace:
    default:
      return palette.color(QPalette::Active, QPalette::Button);
  }
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The layout's colours on Qt: the system colours are the application palette's.
//
//   ToQColor(clBlue) == QColor(0, 0, 255)
//   ToQColor(clBtnFace) == the palette's button colour
#pragma once

#include <QColor>

#include "platform/colours.h"

namespace vd::platform {

QColor ToQColor(TColor colour);

}  // namespace vd::platform

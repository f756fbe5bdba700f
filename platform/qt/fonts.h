// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts by the names the layout uses, rendered in installed faces of the same kind:
//   "宋体" -> a Song/Ming face (AR PL UMing), "楷体_GB2312" -> a Kai face (AR PL UKai),
//   "MS Sans Serif" -> a sans face (DejaVu Sans); any other name is used as it stands.
// A negative height is a pixel size (the character height without internal leading); a positive
// one is taken as a pixel size too.
#pragma once

#include <string_view>

#include <QFont>
#include <QString>

namespace vd::platform {

QString SubstituteFamily(std::string_view name);
QFont MakeFont(std::string_view name, int height);

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/fonts.h"

#include <array>
#include <utility>

#include "platform/qt/controls.h"

namespace vd::platform {
namespace {

// Family names used by the layout, mapped to substitute families; any other name is used as it
// stands.
constexpr std::array<std::pair<std::string_view, const char*>, 3> FontSubstitutes{{
    {"宋体", "AR PL UMing CN"},
    {"楷体_GB2312", "AR PL UKai CN"},
    {"MS Sans Serif", "DejaVu Sans"},
}};

}  // namespace

QString SubstituteFamily(std::string_view name) {
  for (const auto& [from, to] : FontSubstitutes) {
    if (from == name) return QString::fromUtf8(to);
  }
  return ToQString(name);
}

QFont MakeFont(std::string_view name, int height) {
  QFont font(SubstituteFamily(name));
  // A negative height is taken by its magnitude, so -12 and 12 both give 12 pixels.
  font.setPixelSize(height < 0 ? -height : height);
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears for a label with a prefix: the prefix, then the caption once the
// label has one.
//   AccessibleName("单相线路电压降: 铜芯 =", "3.49%") == "单相线路电压降: 铜芯 = 3.49%"
//   AccessibleName("单相线路电压降: 铜芯 =", "")      == "单相线路电压降: 铜芯 ="
#pragma once

#include <string>
#include <string_view>

namespace vd::platform {

inline std::string AccessibleName(std::string_view prefix, std::string_view caption) {
  std::string name(prefix);
  if (!caption.empty()) name.append(" ").append(caption);
  return name;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Small text rules of the schedule: names and blanks.
//
//   TrimBlanks("  高压钠灯\t") == "高压钠灯"          (spaces and tabs)
//   SameName(" Length_M ", "length_m")                (ASCII letters without regard to case)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vd::schedule {

std::string_view TrimBlanks(std::string_view text);
bool SameName(std::string_view text, std::string_view name);

}  // namespace vd::schedule

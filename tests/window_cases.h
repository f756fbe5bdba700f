// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cases, once, for every driver that runs them (each platform's window test, and
// the schedule program's check that it gives the window's digits). Texts are UTF-8 and use "."
// as the decimal symbol; a driver in a comma locale swaps it in.
#pragma once

#include <array>
#include <string_view>

#include "platform/colours.h"

namespace vd::window_cases {

struct TWorkedExample {
  std::string_view name;
  int luminaire;  // row of LuminaireTypes
  int conductor;  // row of ConductorSizes
  // What a user types into each list; completion picks the row above.
  std::string_view typedLuminaire;
  std::string_view typedConductor;
  std::string_view length;
  std::string_view load;
  // Cu single-phase, Al single-phase, Cu three-phase, Al three-phase.
  std::array<std::string_view, 4> results;
  std::array<platform::TColor, 4> colours;
};

using platform::clGreen;
using platform::clRed;
using platform::clWindowText;

// clang-format off
inline constexpr std::array<TWorkedExample, 3> WorkedExamples{{
    {"high-pressure sodium lamp, 2.5 mm2", 0, 1, "高", "2", "100", "1000", {"3.49%", "5.82%", "0.58%", "0.97%"}, {clGreen, clRed, clGreen, clGreen}},
    {"incandescent lamp, 1.5 mm2: aluminium has no data", 3, 0, "白", "1", "50", "2000", {"5.68%", "无数据", "0.95%", "无数据"}, {clRed, clWindowText, clGreen, clWindowText}},
    {"zero length", 0, 1, "高", "2", "0", "1000", {"0.00%", "0.00%", "0.00%", "0.00%"}, {clGreen, clGreen, clGreen, clGreen}},
}};
// clang-format on

}  // namespace vd::window_cases

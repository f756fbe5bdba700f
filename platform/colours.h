// SPDX-License-Identifier: GPL-3.0-or-later
// Colours as the layout stores them: 0x00BBGGRR values, or one of the system's named colours
// (0x80000000 | the system colour index), which follow the user's colour scheme.
//
//   clBlue == 0xFF0000              clBtnFace == the system's button-face colour, index 15
#pragma once

#include <cstdint>

namespace vd::platform {

using TColor = std::uint32_t;

inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clRed = 0x0000FF;

inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clCaptionText = 0x80000009;
inline constexpr TColor clBtnFace = 0x8000000F;

inline constexpr bool IsSystemColour(TColor colour) {
  return (colour & 0x80000000u) != 0;
}
// The index of a system colour: clBtnFace -> 15.
inline constexpr int SystemColourIndex(TColor colour) {
  return static_cast<int>(colour & 0xFF);
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The two reference tables. Every value is the display text the window shows, kept exactly as
// written ("0.50", "4.0", "13.888"); it becomes a number only when a calculation reads it back.
//
//   LuminaireTypeAt(0)->powerFactor == "0.44"
//   ConductorSizeAt(-1) == std::nullopt      // nothing chosen
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

struct TLuminaireType {
  std::string_view name;
  std::string_view powerFactor;
  std::string_view lossCoefficient;
};

struct TConductorSize {
  std::string_view size;  // mm²
  std::string_view cuR;   // Ω/km
  std::string_view cuX;
  std::string_view alR;
  std::string_view alX;
};

inline constexpr std::array<TLuminaireType, 6> LuminaireTypes{{
    {"高压钠灯", "0.44", "1.0"},
    {"金属卤化物灯", "0.50", "1.2"},
    {"气体放电灯", "0.50", "1.2"},
    {"白炽灯、卤钨灯", "1.00", "1.0"},
    {"一般单项插座", "0.80", "1.0"},
    {"汞灯", "0.50", "1.1"},
}};

// An aluminium conductor of 1.5 mm² is not made, so that row carries "0" for both values.
inline constexpr std::array<TConductorSize, 13> ConductorSizes{{
    {"1.5", "13.7387", "0.1090", "0", "0"},
    {"2.5", "8.2432", "0.1020", "13.888", "0.1020"},
    {"4.0", "5.1520", "0.0950", "8.6800", "0.0950"},
    {"6.0", "3.4347", "0.0900", "5.7864", "0.0900"},
    {"10", "2.0608", "0.0730", "3.4720", "0.0730"},
    {"16", "1.2880", "0.0675", "2.1700", "0.0675"},
    {"25", "0.8243", "0.0662", "1.3898", "0.0662"},
    {"35", "0.5888", "0.0637", "0.9909", "0.0637"},
    {"50", "0.4122", "0.0625", "0.6944", "0.0625"},
    {"70", "0.2944", "0.0612", "0.4960", "0.0612"},
    {"95", "0.2169", "0.0607", "0.3655", "0.0607"},
    {"120", "0.1717", "0.0602", "0.2893", "0.0602"},
    {"150", "0.1374", "0.0596", "0.2314", "0.0596"},
}};

// A position outside the table, -1 for "nothing chosen" included, yields no row.
std::optional<TLuminaireType> LuminaireTypeAt(int position);
std::optional<TConductorSize> ConductorSizeAt(int position);

}  // namespace vd

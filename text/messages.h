// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own words, which the schedule program repeats so that a row says what the window
// would have said.
//
//   StopMessage(TFieldStop::LengthNotWhole) == "线路长度未知！"
#pragma once

#include <string_view>

#include "core/read_fields.h"

namespace vd::text {

// The information message when a list has no choice, as the window shows it, and its words.
inline constexpr std::string_view NoChoiceMessage = "  哈哈\r\r数据不足";
inline constexpr std::string_view NoChoiceWords = "数据不足";
inline constexpr std::string_view NoLengthMessage = "线路长度未知！";
inline constexpr std::string_view NoLoadMessage = "计算负荷未知！";
// An aluminium conductor of 1.5 mm² is not made: a green 0.00% there would read as "no drop".
inline constexpr std::string_view NoDataText = "无数据";

constexpr std::string_view StopMessage(TFieldStop stop) {
  return stop == TFieldStop::LengthNotWhole ? NoLengthMessage : NoLoadMessage;
}

}  // namespace vd::text

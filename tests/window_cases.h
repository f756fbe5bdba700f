// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cases, once, for every driver that runs them (each platform's window test, and
// the schedule program's check that it gives the window's digits). Texts are UTF-8 and use "."
// as the decimal symbol; a driver in a comma locale swaps it in.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/colours.h"
#include "platform/dialogs.h"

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

// The calculate command's stops, in their order: each shows its one message and computes
// nothing; a clean calculation (the first worked example) then works.
struct TStop {
  std::string_view name;
  int luminaire;  // -1: nothing chosen
  int conductor;
  std::optional<std::string_view> powerFactor;  // none: as the choice wrote it
  std::string_view length;
  std::string_view load;
  platform::TDialogKind kind;
  std::string_view caption;
  std::string_view text;  // a quoted field text in it is written with "."
};

inline constexpr std::string_view Title = "电压降计算";
inline constexpr std::string_view NoChoice = "  哈哈\r\r数据不足";
using enum platform::TDialogKind;

// clang-format off
inline constexpr std::array<TStop, 13> Stops{{
    {"nothing chosen", -1, -1, {}, "100", "1000", Information, "Information", NoChoice},
    {"no cross-section", 0, -1, {}, "100", "1000", Information, "Information", NoChoice},
    {"no luminaire", -1, 1, {}, "100", "1000", Information, "Information", NoChoice},
    {"power factor not a number, reported before the length", 0, 1, "abc", "", "", Error, Title, "'abc' is not a valid floating point value."},
    {"power factor emptied", 0, 1, "", "100", "1000", Error, Title, "'' is not a valid floating point value."},
    {"length empty", 0, 1, {}, "", "1000", Plain, Title, "线路长度未知！"},
    {"length 12.5", 0, 1, {}, "12.5", "1000", Plain, Title, "线路长度未知！"},
    {"load not whole", 0, 1, {}, "100", "1e3", Plain, Title, "计算负荷未知！"},
    {"power factor 0", 0, 1, "0", "100", "1000", Error, Title, "Floating point division by zero."},
    {"power factor 0, length 0", 0, 1, "0", "0", "1000", Error, Title, "Invalid floating point operation."},
    {"power factor 1.5", 0, 1, "1.5", "100", "1000", Error, Title, "Invalid floating point operation."},
    {"power factor 1e300", 0, 1, "1e300", "100", "1000", Error, Title, "Floating point overflow."},
    {"tiny power factor", 0, 1, "1e-41", "100", "1000", Error, Title, "Floating point overflow."},
}};
// clang-format on

// Tab walks these stops from the first, read-only edits included, and wraps; Shift+Tab walks
// back.
inline constexpr std::array<std::string_view, 11> TabOrder{
    "ComboBox1", "Edit1", "Edit2", "ComboBox2", "Edit3", "Edit4",
    "Button1",   "Edit6", "Edit7", "Edit5",     "Edit8"};

// On the button the arrow keys move the focus along the tab order.
enum class TArrow { Left, Up, Right, Down };
inline constexpr std::array<std::pair<TArrow, std::string_view>, 4> ButtonArrows{{
    {TArrow::Left, "Edit4"},
    {TArrow::Up, "Edit4"},
    {TArrow::Right, "Edit6"},
    {TArrow::Down, "Edit6"},
}};

// Typing into the cross-section list, from all of its text selected: each step is one change
// event, and leaves the list's text, its selection (start, end), its row and the copper
// resistance it wrote.
enum class TKey { Type, Backspace, CutSelection };
struct TCompletionStep {
  std::string_view name;
  TKey key;
  char typed;  // for TKey::Type
  std::string_view text;
  std::pair<int, int> selection;
  int row;
  std::string_view cuR;
};

// clang-format off
inline constexpr std::array<TCompletionStep, 9> CrossSectionCompletion{{
    {"type 1", TKey::Type, '1', "1.5", {1, 3}, 0, "13.7387"},
    {"type 2", TKey::Type, '2', "120", {2, 3}, 11, "0.1717"},
    {"Backspace deletes the tail", TKey::Backspace, 0, "12", {2, 2}, -1, "0.1717"},
    {"Backspace deletes the 2", TKey::Backspace, 0, "1", {1, 1}, -1, "0.1717"},
    {"Backspace deletes the 1", TKey::Backspace, 0, "", {0, 0}, -1, "0.1717"},
    {"Backspace with nothing to delete", TKey::Backspace, 0, "", {0, 0}, -1, "0.1717"},
    {"type 9", TKey::Type, '9', "95", {1, 2}, 10, "0.2169"},
    {"Ctrl+X cuts the tail", TKey::CutSelection, 0, "9", {1, 1}, -1, "0.2169"},
    {"type x: no item begins so", TKey::Type, 'x', "9x", {2, 2}, -1, "0.2169"},
}};
// clang-format on

}  // namespace vd::window_cases

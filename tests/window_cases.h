// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cases, once, for every driver that runs them (each platform's window test, and
// the schedule program's check that it gives the window's digits). Texts are UTF-8 and use "."
// as the decimal symbol; a driver in a comma locale swaps it in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/colours.h"
#include "platform/dialogs.h"
#include "platform/layout.h"

namespace vd::window_cases {

using platform::clBlue;
using platform::clBtnFace;
using platform::clCaptionText;
using platform::clFuchsia;
using platform::clGreen;
using platform::clMaroon;
using platform::clPurple;
using platform::clRed;
using platform::clTeal;
using platform::clWindowText;
using platform::TBounds;
using platform::TColor;

// The window's 38 controls in the order they are created, which is also their stacking order,
// later above earlier. Bounds are at 96 pixels per inch; a label keeps only its left and top
// edges and takes the size of its text (an empty one is one space wide). Edits and combo boxes
// without a stored background have the window colour. The Chinese faces ask for GB2312 on
// Win32: with the "ANSI" set the layout stores, the system picks a face without the glyphs.
enum class TControlKind { Label, Edit, ComboBox, Button };
struct TLayoutRow {
  std::string_view name;
  TControlKind kind;
  TBounds bounds;
  std::string_view text;
  std::string_view face;
  int fontHeight;
  TColor colour;
  std::optional<TColor> background;
  bool readOnly;
  int tabOrder;                // -1: not a tab stop
  std::string_view captionOf;  // the control a label is the caption of
};

inline constexpr TBounds Form1Bounds{192, 114, 645, 449};  // outer, frame and title bar included
inline constexpr std::string_view Form1Caption = "穿管的铜、铝芯导线电压损失计算";

using enum TControlKind;
// clang-format off
inline constexpr std::array<TLayoutRow, 38> Layout{{
    {"Label1", Label, {80, 48, 64, 16}, "灯具类型", "宋体", -16, clBlue, {}, false, -1, "ComboBox1"},
    {"Label2", Label, {80, 120, 64, 16}, "功率因素", "宋体", -16, clBlue, {}, false, -1, "Edit1"},
    {"Label3", Label, {80, 192, 64, 16}, "损耗系数", "宋体", -16, clBlue, {}, false, -1, "Edit2"},
    {"Label4", Label, {360, 48, 64, 16}, "导线截面", "宋体", -16, clBlue, {}, false, -1, "ComboBox2"},
    {"Label5", Label, {360, 120, 64, 16}, "铜线电阻", "宋体", -16, clBlue, {}, false, -1, "Edit3"},
    {"Label6", Label, {360, 152, 64, 16}, "铜线电抗", "宋体", -16, clBlue, {}, false, -1, "Edit4"},
    {"Label7", Label, {80, 336, 221, 19}, "单相线路电压降:  铜芯 =", "宋体", -19, clMaroon, {}, false, -1, ""},
    {"Label8", Label, {80, 264, 64, 16}, "线路长度", "宋体", -16, clBlue, {}, false, -1, "Edit6"},
    {"Label9", Label, {360, 264, 64, 16}, "计算负荷", "宋体", -16, clBlue, {}, false, -1, "Edit7"},
    {"Label10", Label, {310, 336, 4, 20}, "", "MS Sans Serif", -16, clGreen, {}, false, -1, ""},
    {"Label11", Label, {216, 264, 24, 16}, "(m)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label12", Label, {496, 264, 24, 16}, "(W)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label13", Label, {496, 48, 40, 16}, "(mm )", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label14", Label, {522, 46, 6, 12}, "2", "宋体", -12, clBlue, {}, false, -1, ""},
    {"Label15", Label, {496, 120, 56, 16}, "(Ω/km)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label16", Label, {496, 152, 56, 16}, "(Ω/km)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label17", Label, {80, 368, 221, 19}, "三相四线电压降:  铜芯 =", "宋体", -19, clPurple, {}, false, -1, ""},
    {"Label18", Label, {310, 368, 4, 20}, "", "MS Sans Serif", -16, clGreen, {}, false, -1, ""},
    {"Label19", Label, {360, 184, 64, 16}, "铝线电阻", "宋体", -16, clBlue, {}, false, -1, "Edit5"},
    {"Label20", Label, {496, 184, 56, 16}, "(Ω/km)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label21", Label, {360, 216, 64, 16}, "铝线电抗", "宋体", -16, clBlue, {}, false, -1, "Edit8"},
    {"Label22", Label, {496, 216, 56, 16}, "(Ω/km)", "宋体", -16, clBlue, {}, false, -1, ""},
    {"Label23", Label, {376, 336, 58, 19}, "铝芯 =", "宋体", -19, clMaroon, {}, false, -1, ""},
    {"Label24", Label, {376, 368, 58, 19}, "铝芯 =", "宋体", -19, clPurple, {}, false, -1, ""},
    {"Label25", Label, {444, 336, 4, 20}, "", "MS Sans Serif", -16, clGreen, {}, false, -1, ""},
    {"Label26", Label, {444, 368, 4, 20}, "", "MS Sans Serif", -16, clGreen, {}, false, -1, ""},
    {"Label27", Label, {520, 392, 97, 13}, "电压降计算 1.0 版", "MS Sans Serif", -11, clTeal, {}, false, -1, ""},
    {"ComboBox1", ComboBox, {152, 48, 113, 22}, "请选择", "宋体", -14, clTeal, {}, false, 0, ""},
    {"Edit1", Edit, {152, 120, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clCaptionText, false, 1, ""},
    {"Edit2", Edit, {152, 192, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clBtnFace, true, 2, ""},
    {"ComboBox2", ComboBox, {432, 48, 58, 22}, "请选择", "宋体", -14, clTeal, {}, false, 3, ""},
    {"Edit3", Edit, {432, 120, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clBtnFace, true, 4, ""},
    {"Edit4", Edit, {432, 152, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clBtnFace, true, 5, ""},
    {"Button1", Button, {520, 336, 100, 41}, "计算压降", "楷体_GB2312", -21, clRed, {}, false, 6, ""},
    {"Edit6", Edit, {152, 264, 58, 24}, "", "MS Sans Serif", -13, clWindowText, {}, false, 7, ""},
    {"Edit7", Edit, {432, 264, 58, 24}, "", "MS Sans Serif", -13, clWindowText, {}, false, 8, ""},
    {"Edit5", Edit, {432, 184, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clBtnFace, true, 9, ""},
    {"Edit8", Edit, {432, 216, 58, 24}, "", "MS Sans Serif", -13, clFuchsia, clBtnFace, true, 10, ""},
}};
// clang-format on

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

static_assert(
    [] {
      int stops = 0;
      for (const TLayoutRow& row : Layout) {
        if (row.tabOrder < 0) continue;
        ++stops;
        if (TabOrder[std::size_t(row.tabOrder)] != row.name) return false;
      }
      return stops == int(TabOrder.size());
    }(),
    "the layout's tab orders are the walk's");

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
// HomeBackspace: Home, then Backspace with the caret at the start, which deletes nothing.
enum class TKey { Type, Backspace, CutSelection, HomeBackspace };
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
inline constexpr std::array<TCompletionStep, 12> CrossSectionCompletion{{
    {"type 1", TKey::Type, '1', "1.5", {1, 3}, 0, "13.7387"},
    {"type 2", TKey::Type, '2', "120", {2, 3}, 11, "0.1717"},
    {"Backspace deletes the tail", TKey::Backspace, 0, "12", {2, 2}, -1, "0.1717"},
    {"Backspace deletes the 2", TKey::Backspace, 0, "1", {1, 1}, -1, "0.1717"},
    {"Backspace deletes the 1", TKey::Backspace, 0, "", {0, 0}, -1, "0.1717"},
    {"Backspace with nothing to delete", TKey::Backspace, 0, "", {0, 0}, -1, "0.1717"},
    {"type 9", TKey::Type, '9', "95", {1, 2}, 10, "0.2169"},
    {"Ctrl+X cuts the tail", TKey::CutSelection, 0, "9", {1, 1}, -1, "0.2169"},
    {"type x: no item begins so", TKey::Type, 'x', "9x", {2, 2}, -1, "0.2169"},
    {"Backspace deletes the x", TKey::Backspace, 0, "9", {1, 1}, -1, "0.2169"},
    {"type 5: the whole item, nothing left to highlight", TKey::Type, '5', "95", {2, 2}, 10, "0.2169"},
    {"Backspace at the start deletes nothing, yet no row is chosen", TKey::HomeBackspace, 0, "95", {0, 0}, -1, "0.2169"},
}};
// clang-format on

// A text as a driver builds it: head, then `repeated` `count` times, then tail.
struct TText {
  std::string_view head;
  std::string_view repeated = {};
  int count = 0;
  std::string_view tail = {};
};

inline std::string Expanded(const TText& text) {
  std::string out(text.head);
  out.reserve(out.size() + text.repeated.size() * std::size_t(text.count) + text.tail.size());
  for (int i = 0; i < text.count; ++i) out += text.repeated;
  out += text.tail;
  return out;
}

// Faults the window mends rather than keeps, as every driver can check them: from the first
// worked example filled in, the text is pasted over one field's and the button pressed. (The
// other mended fault every driver runs is the worked example whose aluminium has no data: it
// reads "无数据", not a drop of 0.00% in green.)
struct TMendedFault {
  std::string_view name;
  std::string_view field;
  TText pasted;
  platform::TDialogKind kind;
  std::string_view caption;
  TText text;
};

// clang-format off
inline constexpr std::array<TMendedFault, 3> MendedFaults{{
    {"a power factor of 100,000 letters is read in full, not cut off", "Edit1", {"", "a", 100000}, Error, Title, {"'", "a", 100000, "' is not a valid floating point value."}},
    {"a line length of 100,000 digits is read in full, not cut to a number", "Edit6", {"", "1", 100000}, Plain, Title, {"线路长度未知！"}},
    {"a load of 100,000 digits is read in full, not cut to a number", "Edit7", {"", "9", 100000}, Plain, Title, {"计算负荷未知！"}},
}};
// clang-format on

}  // namespace vd::window_cases

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/zidazar_layout.h"

#include <array>

#include "ui/form1_caption.h"

using namespace vd::platform;

namespace {

// Font specs shared by the layout entries below, each named after its face, size and colour; this
// one is for the field captions and the unit labels beside the inputs.
constexpr TFontSpec Song16Blue{"宋体", -16, clBlue};
// Used only by Label14, the small "2" placed at 522,46 inside the blank space of Label13's "(mm
// )". Label14 is listed later, so it is created later and stacks above Label13, which keeps it
// visible where the two overlap.
constexpr TFontSpec Song12Blue{"宋体", -12, clBlue};
// Maroon marks the single-phase result row (Label7 and Label23) and purple marks the three-phase
// row (Label17 and Label24), so each caption matches the other caption in its row.
constexpr TFontSpec Song19Maroon{"宋体", -19, clMaroon};
constexpr TFontSpec Song19Purple{"宋体", -19, clPurple};
// Used by both combo boxes, which start with the same prompt text.
constexpr TFontSpec Song14Teal{"宋体", -14, clTeal};
// Used by the four result labels (Label10, Label18, Label25, Label26). They start with empty text
// and a width of 4, and each carries an accessible prefix that names its row and conductor,
// because the empty label has no text of its own.
constexpr TFontSpec Sans16Green{"MS Sans Serif", -16, clGreen};
constexpr TFontSpec Sans11Teal{"MS Sans Serif", -11, clTeal};
constexpr TFontSpec Sans13Fuchsia{"MS Sans Serif", -13, clFuchsia};
// The two whole-number edits (Edit6, Edit7) use this window-text colour. The decimal edits use
// Sans13Fuchsia instead, so the two kinds of input look different.
constexpr TFontSpec Sans13WindowText{"MS Sans Serif", -13, clWindowText};
// Used only by Button1.
constexpr TFontSpec Kai21Red{"楷体_GB2312", -21, clRed};

// The form's own font is written inline rather than through a named spec. It has the same face and
// size as Sans11Teal but uses the window-text colour. The caption text comes from form1_caption.h.
constexpr TFormProps Form1Properties{
    {192, 114, 645, 449}, Form1Caption, {"MS Sans Serif", -11, clWindowText}, clBtnFace};

// clang-format off
const std::array<TLayoutEntry, 38> Form1Controls{{
  {&TForm1::Label1, {"Label1", {80, 48, 64, 16}, "灯具类型", Song16Blue}, nullptr, &TForm1::ComboBox1},
  {&TForm1::Label2, {"Label2", {80, 120, 64, 16}, "功率因素", Song16Blue}, nullptr, &TForm1::Edit1},
  {&TForm1::Label3, {"Label3", {80, 192, 64, 16}, "损耗系数", Song16Blue}, nullptr, &TForm1::Edit2},
  {&TForm1::Label4, {"Label4", {360, 48, 64, 16}, "导线截面", Song16Blue}, nullptr, &TForm1::ComboBox2},
  {&TForm1::Label5, {"Label5", {360, 120, 64, 16}, "铜线电阻", Song16Blue}, nullptr, &TForm1::Edit3},
  {&TForm1::Label6, {"Label6", {360, 152, 64, 16}, "铜线电抗", Song16Blue}, nullptr, &TForm1::Edit4},
  {&TForm1::Label7, {"Label7", {80, 336, 221, 19}, "单相线路电压降:  铜芯 =", Song19Maroon}},
  {&TForm1::Label8, {"Label8", {80, 264, 64, 16}, "线路长度", Song16Blue}, nullptr, &TForm1::Edit6},
  {&TForm1::Label9, {"Label9", {360, 264, 64, 16}, "计算负荷", Song16Blue}, nullptr, &TForm1::Edit7},
  {&TForm1::Label10, {"Label10", {310, 336, 4, 20}, "", Sans16Green, {}, false, true}, nullptr, {},
   "单相线路电压降: 铜芯 ="},
  {&TForm1::Label11, {"Label11", {216, 264, 24, 16}, "(m)", Song16Blue}},
  {&TForm1::Label12, {"Label12", {496, 264, 24, 16}, "(W)", Song16Blue}},
  {&TForm1::Label13, {"Label13", {496, 48, 40, 16}, "(mm )", Song16Blue}},
  {&TForm1::Label14, {"Label14", {522, 46, 6, 12}, "2", Song12Blue}},
  {&TForm1::Label15, {"Label15", {496, 120, 56, 16}, "(Ω/km)", Song16Blue}},
  {&TForm1::Label16, {"Label16", {496, 152, 56, 16}, "(Ω/km)", Song16Blue}},
  {&TForm1::Label17, {"Label17", {80, 368, 221, 19}, "三相四线电压降:  铜芯 =", Song19Purple}},
  {&TForm1::Label18, {"Label18", {310, 368, 4, 20}, "", Sans16Green, {}, false, true}, nullptr, {},
   "三相四线电压降: 铜芯 ="},
  {&TForm1::Label19, {"Label19", {360, 184, 64, 16}, "铝线电阻", Song16Blue}, nullptr, &TForm1::Edit5},
  {&TForm1::Label20, {"Label20", {496, 184, 56, 16}, "(Ω/km)", Song16Blue}},
  {&TForm1::Label21, {"Label21", {360, 216, 64, 16}, "铝线电抗", Song16Blue}, nullptr, &TForm1::Edit8},
  {&TForm1::Label22, {"Label22", {496, 216, 56, 16}, "(Ω/km)", Song16Blue}},
  {&TForm1::Label23, {"Label23", {376, 336, 58, 19}, "铝芯 =", Song19Maroon}},
  {&TForm1::Label24, {"Label24", {376, 368, 58, 19}, "铝芯 =", Song19Purple}},
  {&TForm1::Label25, {"Label25", {444, 336, 4, 20}, "", Sans16Green, {}, false, true}, nullptr, {},
   "单相线路电压降: 铝芯 ="},
  {&TForm1::Label26, {"Label26", {444, 368, 4, 20}, "", Sans16Green, {}, false, true}, nullptr, {},
   "三相四线电压降: 铝芯 ="},
  {&TForm1::Label27, {"Label27", {520, 392, 97, 13}, "电压降计算 1.0 版", Sans11Teal}},
  {&TForm1::ComboBox1, {"ComboBox1", {152, 48, 113, 22}, "请选择", Song14Teal, {}, false, false, 0},
   &TForm1::ComboBox1Change},
  {&TForm1::Edit1, {"Edit1", {152, 120, 58, 24}, "", Sans13Fuchsia, clCaptionText, false, false, 1,
                    TFieldText::Decimal},
   &TForm1::Edit1Change},
  {&TForm1::Edit2, {"Edit2", {152, 192, 58, 24}, "", Sans13Fuchsia, clBtnFace, true, false, 2,
                    TFieldText::Decimal}},
  {&TForm1::ComboBox2, {"ComboBox2", {432, 48, 58, 22}, "请选择", Song14Teal, {}, false, false, 3},
   &TForm1::ComboBox2Change},
  {&TForm1::Edit3, {"Edit3", {432, 120, 58, 24}, "", Sans13Fuchsia, clBtnFace, true, false, 4,
                    TFieldText::Decimal}},
  {&TForm1::Edit4, {"Edit4", {432, 152, 58, 24}, "", Sans13Fuchsia, clBtnFace, true, false, 5,
                    TFieldText::Decimal}},
  {&TForm1::Button1, {"Button1", {520, 336, 100, 41}, "计算压降", Kai21Red, {}, false, false, 6},
   &TForm1::Button1Click},
  {&TForm1::Edit6, {"Edit6", {152, 264, 58, 24}, "", Sans13WindowText, {}, false, false, 7,
                    TFieldText::WholeNumber},
   &TForm1::Edit6Change},
  {&TForm1::Edit7, {"Edit7", {432, 264, 58, 24}, "", Sans13WindowText, {}, false, false, 8,
                    TFieldText::WholeNumber},
   &TForm1::Edit7Change},
  {&TForm1::Edit5, {"Edit5", {432, 184, 58, 24}, "", Sans13Fuchsia, clBtnFace, true, false, 9,
                    TFieldText::Decimal}},
  {&TForm1::Edit8, {"Edit8", {432, 216, 58, 24}, "", Sans13Fuchsia, clBtnFace, true, false, 10,
                    TFieldText::Decimal}},
}};
// clang-format on

}  // namespace

// Returns a reference to a namespace-scope constant. The constant has static storage, so the
// reference stays valid for the whole program.
const TFormProps& Form1Props() {
  return Form1Properties;
}

// The 38-entry array converts to a read-only span over static storage, so callers can keep the
// span without it dangling. Callers get the entries in array order, and each entry carries the
// member pointer, the props, the optional handler, the optional described control and the optional
// prefix.
std::span<const TLayoutEntry> Form1Layout() {
  return Form1Controls;
}

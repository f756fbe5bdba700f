// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of a control through MSAA. The control answers WM_GETOBJECT for
// its client object with the system's standard object for its class, except for the name and
// the role given here. A caption's name is read whenever a reader asks, so it follows every
// change of the caption; a label's own name is given anew at every change of its text, by the
// platform's rule (platform/common/accessible_name.h).
//   NameByCaption(edit, label);                       // "功率因素", as long as the label says so
//   NameByText(result, "单相线路电压降: 铜芯 = 3.49%");
//   SetAccessibleRole(button, ROLE_SYSTEM_PUSHBUTTON);
// A combo box's edit part, where the focus is while a list is typed in, is named with the combo
// box. An empty name gives the system's name back; a window not named here keeps it.
//
// Why not the system's dynamic annotation (IAccPropServices::SetHwndPropStr): Wine answers every
// IAccPropServices method with E_NOTIMPL, and an annotated name is a fixed string, to be set
// again at every change of the text. Answering WM_GETOBJECT with a standard object works the
// same from Windows 2000 on and under Wine, and keeps everything else the system's.
#pragma once

#include <string_view>

#include <windows.h>

#include <oleacc.h>

namespace vd::platform {

void NameByCaption(HWND control, HWND caption);
// The label's name, which the platform's rule makes from its prefix and caption and gives again
// at every change of the caption; an empty name gives the system's back.
void NameByText(HWND label, std::string_view name);
void SetAccessibleRole(HWND control, LONG role);

// The thread's COM apartment, through which the answers reach a reader in another process; the
// thread that makes the windows holds one for as long as they live.
class TComApartment {
 public:
  TComApartment();
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  HRESULT initialised_;
};

}  // namespace vd::platform

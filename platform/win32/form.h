// SPDX-License-Identifier: GPL-3.0-or-later
// The form on Win32: a top-level window owned by the application's hidden window, with the
// resizable frame, system menu, minimise and maximise boxes; its client area has the layout's
// background and scrolls its controls when it is smaller than their extent. Notifications and
// colour questions of its controls go back to the control they concern.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <windows.h>

#include "platform/common/form_front.h"
#include "platform/layout.h"
#include "platform/win32/colours.h"
#include "platform/win32/controls.h"
#include "platform/win32/fonts.h"
#include "platform/win32/scroller.h"

namespace vd::platform {

class TWin32Form : public TFormFront<TWin32Form, TWin32WinControl*> {
 public:
  explicit TWin32Form(const TFormProps& props);
  ~TWin32Form() override;
  TWin32Form(const TWin32Form&) = delete;
  TWin32Form& operator=(const TWin32Form&) = delete;

  HWND Handle() const { return handle_; }
  static TWin32Form* FromHandle(HWND window);

  // Moves the focus to the next or previous tab stop, wrapping at the ends.
  void SelectNext(bool forward);

  void Show(int showCommand = SW_SHOWNORMAL);

 private:
  friend class TFormFront<TWin32Form, TWin32WinControl*>;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  template <class Control>
  Control* Own(std::unique_ptr<Control> control);
  TWin32Label* NewLabel();
  TWin32Edit* NewEdit(bool readOnly);
  TWin32ComboBox* NewComboBox();
  TWin32Button* NewButton();
  void Place(TControl& control, const TControlProps& props, const TPlacement& placement);
  int TextHeight(std::string_view face, int height);
  // The first stop has the focus when the form is first activated; Tab moves by SelectNext.
  void ChainTabStops(const std::vector<TWin32WinControl*>& stops);

  TFormProps props_;
  HWND handle_ = nullptr;
  TFonts fonts_;
  TBrush background_;
  TScroller scroller_;
  std::vector<std::unique_ptr<TControl>> controls_;
  HWND focus_ = nullptr;  // the focus to give back when the form is activated again
};

inline TWin32Form& Native(const TForm& form) {
  return static_cast<TWin32Form&>(form.Native());
}

}  // namespace vd::platform

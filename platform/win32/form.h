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

#include "platform/form_front.h"
#include "platform/layout.h"
#include "platform/win32/colours.h"
#include "platform/win32/controls.h"
#include "platform/win32/fonts.h"
#include "platform/win32/scroller.h"

namespace vd::platform {

class TForm : public TFormFront<TForm, TWinControl*> {
 public:
  explicit TForm(const TFormProps& props);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  static TForm* FromHandle(HWND window);

  // Moves the focus to the next or previous tab stop, wrapping at the ends.
  void SelectNext(bool forward);

  void Show(int showCommand = SW_SHOWNORMAL);

 private:
  friend class TFormFront<TForm, TWinControl*>;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  template <class Control>
  Control* Own(std::unique_ptr<Control> control);
  TLabel* NewLabel();
  TEdit* NewEdit(bool readOnly);
  TComboBox* NewComboBox();
  TButton* NewButton();
  void Place(TControl& control, const TControlProps& props, const TPlacement& placement);
  int TextHeight(std::string_view face, int height);
  // The first stop has the focus when the form is first activated; Tab moves by SelectNext.
  void ChainTabStops(const std::vector<TWinControl*>& stops);

  TFormProps props_;
  HWND handle_ = nullptr;
  TFonts fonts_;
  TBrush background_;
  TScroller scroller_;
  std::vector<std::unique_ptr<TControl>> controls_;
  HWND focus_ = nullptr;  // the focus to give back when the form is activated again
};

}  // namespace vd::platform

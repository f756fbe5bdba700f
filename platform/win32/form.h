// SPDX-License-Identifier: GPL-3.0-or-later
// The form on Win32: a top-level window owned by the application's hidden window, with the
// resizable frame, system menu, minimise and maximise boxes; its client area has the layout's
// background and scrolls its controls when it is smaller than their extent. Notifications and
// colour questions of its controls go back to the control they concern.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/layout.h"
#include "platform/scaling.h"
#include "platform/win32/colours.h"
#include "platform/win32/controls.h"
#include "platform/win32/fonts.h"

namespace vd::platform {

class TForm {
 public:
  explicit TForm(const TFormProps& props);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  static TForm* FromHandle(HWND window);
  const TScale& Scale() const { return scale_; }

  TLabel* CreateLabel(const TControlProps& props);
  TEdit* CreateEdit(const TControlProps& props);
  TComboBox* CreateComboBox(const TControlProps& props);
  TButton* CreateButton(const TControlProps& props);

  // Orders the tab stops by their tab order; the first one has the focus when the form is
  // first activated.
  void ApplyTabOrder();
  // Moves the focus to the next or previous tab stop, wrapping at the ends.
  void SelectNext(bool forward);

  void Show(int showCommand = SW_SHOWNORMAL);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  template <class Control>
  Control* Place(std::unique_ptr<Control> control, const TControlProps& props,
                 bool heightFollowsFont);
  void UpdateScrollBars();
  void Scroll(int bar, WORD request);
  void ScrollTo(int x, int y);

  TFormProps props_;
  HWND handle_ = nullptr;
  TScale scale_;
  TFonts fonts_;
  TBrush background_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<std::pair<int, TWinControl*>> tabStops_;
  HWND focus_ = nullptr;  // the focus to give back when the form is activated again
  POINT scrolled_{};
};

}  // namespace vd::platform

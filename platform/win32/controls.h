// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 backend: platform/controls.h's primitives over USER32, GDI32, COMCTL32 and OLEACC.
//
// Implements: every primitive, over the system's STATIC, EDIT, COMBOBOX and BUTTON classes.
//   Each kind that reacts to input has its own subclass procedure, the combo box one for its
//   edit part too; notifications the system sends to the form are passed back to the control
//   they came from (Notify). An edit is sunken; the button draws itself, for its caption's
//   colour. A screen reader hears a field by its caption and a label with a prefix by the
//   prefix and its caption, through MSAA (accessibility.h). The tab order, Tab and the arrow
//   keys are the layer's own (form.h), as is the hidden window that carries the taskbar button
//   and the title (application.h); the error box is the system's message box, and a text taller
//   than most of the screen goes to a box of the same look that scrolls (dialogs.h,
//   text_view.h).
// Leaves out: a desktop entry, as Windows finds a program's identity in its executable.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/controls.h"
#include "platform/win32/colours.h"

namespace vd::platform {

class TWin32Form;
class TWin32WinControl;

class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  static TControl* FromHandle(HWND window);

  // The answer to WM_CTLCOLOR*: the text and background colours set on dc, and the brush.
  virtual HBRUSH Paint(HDC dc) const;
  // A WM_COMMAND notification code the system sent about this control.
  virtual void Notify(WORD) {}

 protected:
  TControl(TWin32Form& form, const wchar_t* windowClass, DWORD style, DWORD exStyle);

  TWin32Form& form_;
  HWND handle_ = nullptr;
  TColor font_ = clWindowText;
  std::unique_ptr<TBrush> background_ = std::make_unique<TBrush>(clWindow);
  void SetNativeText(std::string_view text);
  void SetFontColour(TColor colour);
  void SetColours(TColor font, TColor background);
};

class TWin32Label : public TControl, public TLabel {
 public:
  TWin32Label(TWin32Form& form, TColor background);

 private:
  void DoSetCaption(std::string_view caption) override { SetNativeText(caption); }
  void DoSetFontColor(TColor colour) override { SetFontColour(colour); }
  void DoSetCentred(bool centred) override;
  std::optional<TExtent> DoMeasure(std::string_view text) const override;
  void DoResize(const TExtent& extent) override;
  // A screen reader hears a prefixed label by its name, and the control a label describes by
  // the label's caption (platform/win32/accessibility.h). The label stands right before its
  // control in the window order too, for a reader that reads the window through.
  void DoSetAccessibleName(std::string_view name) override;
  void DoSetFocusControl(TWinControl* control) override;
};

// A control that takes the focus: an edit, a combo box or a button.
class TWin32WinControl : public TControl {
 public:
  // Moving in with Tab or Shift+Tab.
  virtual void FocusByTab() { SetFocus(handle_); }
  // The focus is on this control or on a part of it.
  bool HasFocus(HWND focus) const { return focus == handle_ || IsChild(handle_, focus); }

 protected:
  using TControl::TControl;
};

class TWin32Edit : public TWin32WinControl, public TEdit {
 public:
  TWin32Edit(TWin32Form& form, bool readOnly);
  ~TWin32Edit() override;

  void FocusByTab() override;
  void Notify(WORD code) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR self);
  std::string DoText() const override;
  void DoSetText(std::string_view text) override;
  void DoSetColors(TColor font, TColor background) override { SetColours(font, background); }
};

class TWin32ComboBox : public TWin32WinControl, public TComboBox {
 public:
  explicit TWin32ComboBox(TWin32Form& form);
  ~TWin32ComboBox() override;

  HWND EditHandle() const { return edit_; }
  void FocusByTab() override;
  void Notify(WORD code) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR self);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  int DoItemIndex() const override;
  std::string DoText() const override;
  void DoSetText(std::string_view text) override;
  void DoAddItem(std::string_view item) override;
  void DoSelect(int index) override;
  void DoHighlight(int start, int end) override;
  void DoSetColors(TColor font, TColor background) override { SetColours(font, background); }
  bool DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const override;

  HWND edit_ = nullptr;
  bool editing_ = false;  // our own key handling reports the change itself
};

class TWin32Button : public TWin32WinControl, public TButton {
 public:
  explicit TWin32Button(TWin32Form& form);
  ~TWin32Button() override;

  void Notify(WORD code) override;
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR self);
  void DoSetCaption(std::string_view caption) override { SetNativeText(caption); }
  void DoSetFontColor(TColor colour) override { SetFontColour(colour); }
};

// The window behind a control: Native(form->Edit1)->Handle().
TWin32WinControl* Native(TWinControl* control);
inline TWin32Label* Native(TLabel* label) {
  return static_cast<TWin32Label*>(label);
}
inline TWin32Edit* Native(TEdit* edit) {
  return static_cast<TWin32Edit*>(edit);
}
inline TWin32ComboBox* Native(TComboBox* combo) {
  return static_cast<TWin32ComboBox*>(combo);
}
inline TWin32Button* Native(TButton* button) {
  return static_cast<TWin32Button*>(button);
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of platform/controls.h over the system's STATIC, EDIT, COMBOBOX and BUTTON
// classes. Each kind that reacts to input has its one subclass procedure; notifications the
// system sends to the form are passed back to the control they came from (Notify). An edit is
// sunken; the button draws itself, for its caption's colour.
#pragma once

#include <memory>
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
  void SetColours(TColor font, TColor background);
};

class TWin32Label : public TControl, public TLabel {
 public:
  TWin32Label(TWin32Form& form, TColor background);

  std::string Caption() const override;
  void SetCaption(std::string_view caption) override;
  void SetFontColor(TColor colour) override;
  TColor FontColor() const override { return font_; }
  void SetCentred(bool centred) override;
  // A screen reader hears a prefixed label as the prefix, then its caption, and the control a
  // label describes by the label's caption (platform/win32/accessibility.h). The label stands
  // right before its control in the window order too, for a reader that reads the window through.
  void SetAccessiblePrefix(std::string_view prefix) override;
  void SetFocusControl(TWinControl* control) override;
  // Keeps the left and top edges; takes the text's width, or a space's, and the font's height.
  void AdjustBounds();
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

  std::string Text() const override;
  void SetText(std::string_view text) override;
  void SetColors(TColor font, TColor background) override { SetColours(font, background); }
  void FocusByTab() override;
  void Notify(WORD code) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  void TextChanged();

  std::wstring text_;
  bool setting_ = false;
};

class TWin32ComboBox : public TWin32WinControl, public TComboBox {
 public:
  explicit TWin32ComboBox(TWin32Form& form);
  ~TWin32ComboBox() override;

  int ItemIndex() const override;
  std::string Text() const override;
  void SetText(std::string_view text) override;
  void AddItem(std::string_view item) override;
  void SetColors(TColor font, TColor background) override { SetColours(font, background); }
  HWND EditHandle() const { return edit_; }
  void FocusByTab() override;
  void Notify(WORD code) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  std::wstring ItemText(int index) const;
  void Complete();
  void Deselect();
  void Fire();

  HWND edit_ = nullptr;
  bool editing_ = false;  // our own key handling reports the change itself
};

class TWin32Button : public TWin32WinControl, public TButton {
 public:
  explicit TWin32Button(TWin32Form& form);
  ~TWin32Button() override;

  std::string Caption() const override;
  void SetCaption(std::string_view caption) override;
  void SetFontColor(TColor colour) override;
  void Notify(WORD code) override;
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  void Click();
};

// The window behind a control: Native(form->Edit1)->Handle().
TWin32WinControl* Native(TWinControl* control);
inline TWin32Label* Native(TLabel* label) { return static_cast<TWin32Label*>(label); }
inline TWin32Edit* Native(TEdit* edit) { return static_cast<TWin32Edit*>(edit); }
inline TWin32ComboBox* Native(TComboBox* combo) { return static_cast<TWin32ComboBox*>(combo); }
inline TWin32Button* Native(TButton* button) { return static_cast<TWin32Button*>(button); }

}  // namespace vd::platform

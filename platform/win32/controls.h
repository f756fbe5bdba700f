// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of platform/controls.h over the system's STATIC, EDIT, COMBOBOX and BUTTON
// classes. Each kind that reacts to input has its one subclass procedure; notifications the
// system sends to the form are passed back to the control they came from (Notify). An edit is
// sunken; the button draws itself, for its caption's colour.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/win32/colours.h"

namespace vd::platform {

using TNotifyEvent = std::function<void()>;

class TForm;
class TWinControl;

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
  TControl(TForm& form, const wchar_t* windowClass, DWORD style, DWORD exStyle);

  TForm& form_;
  HWND handle_ = nullptr;
  TColor font_ = clWindowText;
  std::unique_ptr<TBrush> background_ = std::make_unique<TBrush>(clWindow);
  void SetColours(TColor font, TColor background);
};

class TLabel : public TControl {
 public:
  TLabel(TForm& form, TColor background);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  void SetFontColor(TColor colour);
  TColor FontColor() const { return font_; }
  void SetCentred(bool centred);
  // The system's screen reader names a field by the static text before it, so the caption
  // stands right before its control in the window order. The prefix needs an accessibility
  // server of the program's own, which this layer does not have.
  void SetAccessiblePrefix(std::string_view) {}
  void SetFocusControl(TWinControl* control);
  // Keeps the left and top edges; takes the text's width, or a space's, and the font's height.
  void AdjustBounds();
};

// A control that takes the focus: an edit, a combo box or a button.
class TWinControl : public TControl {
 public:
  // Moving in with Tab or Shift+Tab.
  virtual void FocusByTab() { SetFocus(handle_); }
  // The focus is on this control or on a part of it.
  bool HasFocus(HWND focus) const { return focus == handle_ || IsChild(handle_, focus); }

 protected:
  using TControl::TControl;
};

class TEdit : public TWinControl {
 public:
  TEdit(TForm& form, bool readOnly);
  ~TEdit() override;

  std::string Text() const;
  void SetText(std::string_view text);
  void SetColors(TColor font, TColor background) { SetColours(font, background); }
  void FocusByTab() override;
  void Notify(WORD code) override;

  TNotifyEvent OnChange;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  void TextChanged();

  std::wstring text_;
  bool setting_ = false;
};

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TForm& form);
  ~TComboBox() override;

  int ItemIndex() const;
  std::string Text() const;
  void SetText(std::string_view text);
  // Adding changes neither the position nor the text.
  void AddItem(std::string_view item);
  void SetColors(TColor font, TColor background) { SetColours(font, background); }
  HWND EditHandle() const { return edit_; }
  void FocusByTab() override;
  void Notify(WORD code) override;

  TNotifyEvent OnChange;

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

class TButton : public TWinControl {
 public:
  explicit TButton(TForm& form);
  ~TButton() override;

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  void SetFontColor(TColor colour);
  void Notify(WORD code) override;
  void Draw(const DRAWITEMSTRUCT& item) const;

  TNotifyEvent OnClick;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR self);
  void Click();
};

}  // namespace vd::platform

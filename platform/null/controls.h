// SPDX-License-Identifier: GPL-3.0-or-later
// The null backend: controls that record their state, with no window and no toolkit, so that the
// window's cases run anywhere the core runs. It is the smallest complete backend, and the
// template for another.
//
// Implements: every primitive of platform/controls.h over plain records; a line of text with a
//   caret and a highlight for edits and combo boxes; the input a toolkit would deliver to the
//   focus (Type, Press, Paste; Choose from a list); the tab order and the button's arrow keys
//   (platform/null/form.h); dialogs that record what they were asked to show (dialogs.h); the
//   name a screen reader would hear for a label with a prefix (TNullLabel::accessibleName).
// Leaves out, having no screen: painting, scroll bars and a dropped list's rows; fonts are
//   measured by a fixed rule (NullTextExtent), at 96 pixels per inch, so the layout never scales;
//   the icon, the title, a desktop entry and input capture are nothing to it; Run shows the main
//   form and returns at once, as there is no loop.
//
//   form.Press(TNullKey::Tab);                 // the next tab stop has the focus
//   form.Type("1");                             // into the focus, as typed
//   Native(form1.ComboBox2)->Line().Selection() == std::pair{1, 3}
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/controls.h"
#include "platform/layout.h"

namespace vd::platform {

class TNullForm;

// The width and line height of a text at a font height, every font alike: a character below
// U+1100 is half the height wide, rounded up, any other the whole height; a line is the height
// and a fifth of it, rounded down.
//   NullTextExtent("3.49%", -16) == {40, 19}      NullTextExtent("铝芯", -19) == {38, 22}
struct TNullExtent {
  int width = 0;
  int height = 0;
};
TNullExtent NullTextExtent(std::string_view text, int fontHeight);

enum class TNullKey {
  Backspace,
  Delete,
  Home,
  SelectAll,
  Cut,
  Tab,
  BackTab,
  Enter,
  Escape,
  Space,
  Left,
  Up,
  Right,
  Down
};

// A single line as an edit holds it: UTF-16 units, and a highlight from anchor to caret.
class TNullLine {
 public:
  std::string Text() const;
  void SetText(std::string_view text);  // the caret at the start
  std::pair<int, int> Selection() const;
  void Select(int anchor, int caret);
  void SelectAll() { Select(0, Length()); }
  void Insert(std::string_view text);  // in place of the highlight
  bool DeleteBackward();               // false: nothing to delete
  bool DeleteForward();
  bool DeleteSelection();

 private:
  int Length() const { return static_cast<int>(units_.size()); }

  std::u16string units_;
  int anchor_ = 0;
  int caret_ = 0;
};

// What every control records of how the form placed it.
class TNullControl {
 public:
  virtual ~TNullControl() = default;
  std::string name;
  TBounds bounds;
  std::string face;
  int fontHeight = 0;
};

// A tab stop, which takes the input of the form's focus.
class TNullStop : public TNullControl {
 public:
  explicit TNullStop(TNullForm& form) : form_(form) {}
  virtual void FocusedByTab() {}
  virtual void Type(std::string_view) {}
  virtual void Paste(std::string_view) {}
  virtual void Press(TNullKey) {}

 protected:
  TNullForm& form_;
};

class TNullLabel : public TNullControl, public TLabel {
 public:
  bool centred = false;
  std::string accessibleName;

 private:
  void DoSetCaption(std::string_view) override {}
  void DoSetFontColor(TColor) override {}
  void DoSetCentred(bool on) override { centred = on; }
  std::optional<TExtent> DoMeasure(std::string_view text) const override;
  void DoResize(const TExtent& extent) override;
  void DoSetAccessibleName(std::string_view name) override { accessibleName = name; }
  void DoSetFocusControl(TWinControl*) override {}
};

class TNullEdit : public TNullStop, public TEdit {
 public:
  TNullEdit(TNullForm& form, bool readOnly) : TNullStop(form), readOnly(readOnly) {}
  const TNullLine& Line() const { return line_; }
  void FocusedByTab() override { line_.SelectAll(); }
  void Type(std::string_view text) override;
  void Paste(std::string_view text) override { Type(text); }
  void Press(TNullKey key) override;

  const bool readOnly;
  TColor fontColour = clWindowText;
  TColor background = clWindow;

 private:
  std::string DoText() const override { return line_.Text(); }
  void DoSetText(std::string_view text) override { line_.SetText(text); }
  void DoSetColors(TColor font, TColor paper) override;

  TNullLine line_;
};

class TNullComboBox : public TNullStop, public TComboBox {
 public:
  using TNullStop::TNullStop;
  const TNullLine& Line() const { return line_; }
  int Count() const { return static_cast<int>(Items().size()); }
  // A row of the list clicked.
  void ChooseRow(int index) { Choose(index); }
  void FocusedByTab() override { line_.SelectAll(); }
  void Type(std::string_view text) override;
  void Paste(std::string_view text) override;
  void Press(TNullKey key) override;

  TColor fontColour = clWindowText;
  TColor background = clWindow;

 private:
  int DoItemIndex() const override { return index_; }
  std::string DoText() const override { return line_.Text(); }
  void DoSetText(std::string_view text) override { line_.SetText(text); }
  void DoAddItem(std::string_view) override {}
  void DoSelect(int index) override;
  void DoHighlight(int start, int end) override { line_.Select(start, end); }
  void DoSetColors(TColor font, TColor paper) override;

  TNullLine line_;
  int index_ = -1;
};

class TNullButton : public TNullStop, public TButton {
 public:
  using TNullStop::TNullStop;
  void Click() { Clicked(); }
  void Press(TNullKey key) override;

  TColor fontColour = clWindowText;

 private:
  void DoSetCaption(std::string_view) override {}
  void DoSetFontColor(TColor colour) override { fontColour = colour; }
};

inline TNullLabel* Native(TLabel* label) {
  return static_cast<TNullLabel*>(label);
}
inline TNullEdit* Native(TEdit* edit) {
  return static_cast<TNullEdit*>(edit);
}
inline TNullComboBox* Native(TComboBox* combo) {
  return static_cast<TNullComboBox*>(combo);
}
inline TNullButton* Native(TButton* button) {
  return static_cast<TNullButton*>(button);
}

}  // namespace vd::platform

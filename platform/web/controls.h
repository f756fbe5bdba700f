// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of platform/controls.h over the page's elements: a label is a span, an edit an
// input, a button a button; the combo box is an input with a list of options below it, which
// the shared completion rule fills in. Every control's element carries its layout name as id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/web/dom.h"

namespace vd::platform {

class TWebControl {
 public:
  explicit TWebControl(val element) : element_(std::move(element)) {}
  virtual ~TWebControl() = default;
  val Element() const { return element_; }

 private:
  val element_;
};

// A tab stop: focused by the form's own Tab handling, which selects an edit's text.
class TWebStop : public TWebControl {
 public:
  using TWebControl::TWebControl;
  virtual val FocusTarget() const { return Element(); }
  void Focus(bool byTab) const;
  bool HasFocus() const;
};

class TWebLabel : public TWebControl, public TLabel {
 public:
  TWebLabel();
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string_view caption) override;
  void SetFontColor(TColor colour) override;
  TColor FontColor() const override { return fontColor_; }
  void SetCentred(bool centred) override;
  void SetAccessiblePrefix(std::string_view prefix) override;
  void SetFocusControl(TWinControl* control) override;
  // The control this label names, once linked.
  TWinControl* FocusControl() const { return focusControl_; }

 private:
  void Announce();

  std::string caption_;
  std::string accessiblePrefix_;
  TColor fontColor_ = clWindowText;
  TWinControl* focusControl_ = nullptr;
};

class TWebEdit : public TWebStop, public TEdit {
 public:
  explicit TWebEdit(bool readOnly);
  std::string Text() const override;
  void SetText(std::string_view text) override;
  void SetColors(TColor font, TColor background) override;

 private:
  void Fire();
};

class TWebComboBox : public TWebStop, public TComboBox {
 public:
  TWebComboBox();
  int ItemIndex() const override { return itemIndex_; }
  std::string Text() const override;
  void SetText(std::string_view text) override;
  void AddItem(std::string_view item) override;
  void SetColors(TColor font, TColor background) override;
  val FocusTarget() const override { return input_; }

 private:
  void Input(const val& event);
  void Complete(bool typed);
  void KeyDown(const val& event);
  void Choose(int index);
  void Select(int index);
  void Drop(bool dropped);
  bool Dropped() const;
  void Highlight(int index);
  void Fire();

  val input_;
  val button_;
  val list_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  int highlighted_ = -1;
};

class TWebButton : public TWebStop, public TButton {
 public:
  TWebButton();
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string_view caption) override;
  void SetFontColor(TColor colour) override;

 private:
  std::string caption_;
};

// The element behind a tab stop, for the form: nullptr for anything else.
TWebStop* WebStop(TWinControl* control);

}  // namespace vd::platform

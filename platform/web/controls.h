// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend: platform/controls.h's primitives over the page's elements, through
// Emscripten.
//
// Implements: every primitive, on elements it makes or on those the build wrote into the page; a
// label is a span, an edit an input, a button a button, and the
//   combo box an input with a list of options below it that it draws and drives itself (Alt+Down
//   or F4 drops it, the arrows choose); every element carries its layout name as id, a caption
//   names its control (aria-labelledby) and a tap on it focuses the control, a label with a
//   prefix is a status whose name follows its caption; an input method's committed text
//   completes; dialogs as a modal box in the page (dialogs.cpp); one column on a screen narrower
//   than the form (form.h); the decimal symbol of the browser's language.
// Leaves out: a label's measuring, as the page sizes a span to its text; the layout's scaling,
//   as CSS pixels are 96 to the inch whatever the screen; input capture to release, as nothing
//   in the page holds the pointer beyond one event; a desktop entry and a taskbar title, the
//   document's title standing for the latter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/controls.h"
#include "platform/web/dom.h"

namespace vd::platform {

class TWebControl {
 public:
  explicit TWebControl(val element) : element_(std::move(element)) {}
  virtual ~TWebControl() = default;
  val Element() const { return element_; }
  // Once the form has taken the page's elements over: a text typed before counts as typed.
  virtual void TakeOver() {}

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
  explicit TWebLabel(val element);

 private:
  void DoSetCaption(std::string_view caption) override;
  void DoSetFontColor(TColor colour) override;
  void DoSetCentred(bool centred) override;
  // The page sizes a span to its text itself (form.css).
  std::optional<TExtent> DoMeasure(std::string_view) const override { return std::nullopt; }
  void DoResize(const TExtent&) override {}
  void DoSetAccessibleName(std::string_view name) override;
  void DoSetFocusControl(TWinControl* control) override;
};

class TWebEdit : public TWebStop, public TEdit {
 public:
  TWebEdit(val element, bool readOnly);
  void TakeOver() override;

 private:
  std::string DoText() const override;
  void DoSetText(std::string_view text) override;
  void DoSetColors(TColor font, TColor background) override;
};

class TWebComboBox : public TWebStop, public TComboBox {
 public:
  explicit TWebComboBox(val element);
  val FocusTarget() const override { return input_; }
  void TakeOver() override;

 private:
  int DoItemIndex() const override { return itemIndex_; }
  std::string DoText() const override;
  void DoSetText(std::string_view text) override;
  void DoAddItem(std::string_view item) override;
  void DoSelect(int index) override;
  void DoHighlight(int start, int end) override;
  void DoSetColors(TColor font, TColor background) override;
  bool DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const override;
  void Build();
  void Input(const val& event);
  void KeyDown(const val& event);
  void Drop(bool dropped);
  bool Dropped() const;
  void Highlight(int index);

  val input_;
  val button_;
  val list_;
  int itemIndex_ = -1;
  int highlighted_ = -1;
};

class TWebButton : public TWebStop, public TButton {
 public:
  explicit TWebButton(val element);

 private:
  void DoSetCaption(std::string_view caption) override;
  void DoSetFontColor(TColor colour) override;
};

// The element behind a tab stop, for the form: nullptr for anything else.
TWebStop* WebStop(TWinControl* control);

}  // namespace vd::platform

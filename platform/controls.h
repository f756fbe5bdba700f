// SPDX-License-Identifier: GPL-3.0-or-later
// The standard controls as the window uses them, made by a form (platform/form.h). Texts cross
// this boundary as UTF-8; events are plain callbacks that run guarded (platform/guard.h), so a
// failure they raise reaches the application's error box. Each backend implements these classes
// over its own native controls.
//
// TLabel: one line, opaque in its parent's background, sized to its text and font with its
//   left edge kept; an empty label is one space wide. A caption names the control it describes
//   with SetFocusControl, which is how a screen reader learns the control's name.
//     label->SetCaption("3.49%");   // as wide as "3.49%", its left edge where it was
// TEdit: single line, texts of any length; Tab into it selects all; read-only refuses typing
//   but takes the focus; OnChange fires once for every real change of the text, typed or set,
//   before SetText returns, and not when set to the text it holds; Enter does nothing.
//     edit->SetText("0.44");   // OnChange has run
//     edit->SetText("0.44");   // nothing changed, no event
// TComboBox: editable, items in insertion order, at most DroppedRows rows dropped, typed text
//   never becomes an item; its edit part takes texts of any length. Typing completes by the rule
//   of platform/completion.h and highlights the completed tail; Backspace and Delete leave
//   position -1, and Backspace fires OnChange even with nothing to delete. Text set by the
//   program or chosen from the list shows from its first character. OnChange fires on every
//   change of the selected item and every edit of the text, after the position is updated.
//     items "1.5", "120": typing "1" shows "1.5" with ".5" highlighted, ItemIndex() == 0;
//     then "2" shows "120", ItemIndex() == 1; then Backspace leaves "12", ItemIndex() == -1
// TButton: mouse, Enter or Space clicks; Left/Up and Right/Down move the focus along the tab
//   order; never a default or cancel button.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/colours.h"

namespace vd::platform {

using TNotifyEvent = std::function<void()>;

// A control that takes the focus: an edit, a combo box or a button.
class TWinControl {
 public:
  virtual ~TWinControl() = default;
};

class TLabel {
 public:
  virtual ~TLabel() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetFontColor(TColor colour) = 0;
  virtual TColor FontColor() const = 0;
  virtual void SetCentred(bool centred) = 0;
  // A screen reader hears the prefix and then the caption: "单相线路电压降: 铜芯 = 3.49%".
  virtual void SetAccessiblePrefix(std::string_view prefix) = 0;
  virtual void SetFocusControl(TWinControl* control) = 0;
};

class TEdit : public TWinControl {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(std::string_view text) = 0;
  virtual void SetColors(TColor font, TColor background) = 0;

  TNotifyEvent OnChange;
};

class TComboBox : public TWinControl {
 public:
  virtual int ItemIndex() const = 0;
  virtual std::string Text() const = 0;
  virtual void SetText(std::string_view text) = 0;
  // Adding changes neither the position nor the text.
  virtual void AddItem(std::string_view item) = 0;
  virtual void SetColors(TColor font, TColor background) = 0;

  TNotifyEvent OnChange;
};

class TButton : public TWinControl {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetFontColor(TColor colour) = 0;

  TNotifyEvent OnClick;
};

}  // namespace vd::platform

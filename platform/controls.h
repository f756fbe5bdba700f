// SPDX-License-Identifier: GPL-3.0-or-later
// The standard controls as the window uses them, made by a form (platform/form.h). Texts cross
// this boundary as UTF-8. The behaviour below is these classes' own code; a backend derives from
// them and supplies only the protected Do* primitives over its native control, and reports the
// native events (TextChanged, Typed, Edited, Chosen, Clicked). Every event runs guarded, so a
// failure in it reaches the application's error box and the event ends normally.
//
// TLabel: one line, opaque in its parent's background. It takes the width of its text and the
//   height of its font, its left edge kept; an empty label is as wide as a space. A caption names
//   the control it describes (SetFocusControl); a label with a prefix is heard as the prefix and
//   then its caption.
//     label->SetCaption("3.49%");   // as wide as "3.49%", its left edge where it was
// TEdit: single line, texts of any length; Tab into it selects all; read-only refuses typing but
//   takes the focus; Enter does nothing. OnChange fires once for every real change of the text,
//   typed or set, before SetText returns, and not when set to the text it holds.
//     edit->SetText("0.44");   // OnChange has run
//     edit->SetText("0.44");   // nothing changed, no event
// TComboBox: editable, items in insertion order, at most DroppedRows rows dropped; typed text
//   never becomes an item. Typing completes to the first item that the typed text begins, case
//   ignored: that item is selected and its tail highlighted (platform/common/completion.h).
//   Any other edit (Backspace, Delete, a cut or a paste) leaves position -1, and Backspace fires
//   even with nothing to delete. Text set by the program or chosen from the list shows from its
//   first character, and SetText fires nothing. OnChange fires after the position is updated.
//     items "1.5", "120": typing "1" shows "1.5" with ".5" highlighted, ItemIndex() == 0;
//     then "2" shows "120", ItemIndex() == 1; then Backspace leaves "12", ItemIndex() == -1
// TButton: mouse, Enter or Space clicks; Left/Up and Right/Down move the focus along the tab
//   order; never a default or cancel button.
//
// Positions in a text (a highlight) count UTF-16 units, as every toolkit's selection does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor colour);
  void SetCentred(bool centred) { DoSetCentred(centred); }
  // A screen reader hears the prefix and then the caption: "单相线路电压降: 铜芯 = 3.49%".
  void SetAccessiblePrefix(std::string_view prefix);
  void SetFocusControl(TWinControl* control);
  TWinControl* FocusControl() const { return focusControl_; }

 protected:
  struct TExtent {
    int width = 0;
    int height = 0;
  };
  // Sizes the label to its caption again, as after a change of its font.
  void FitToCaption();

  virtual void DoSetCaption(std::string_view caption) = 0;
  virtual void DoSetFontColor(TColor colour) = 0;
  virtual void DoSetCentred(bool centred) = 0;
  // The width of the text and the height of a line in the label's font; nothing where the
  // toolkit's own layout sizes a label to its text.
  virtual std::optional<TExtent> DoMeasure(std::string_view text) const = 0;
  // Keeps the left and top edges.
  virtual void DoResize(const TExtent& extent) = 0;
  virtual void DoSetAccessibleName(std::string_view name) = 0;
  virtual void DoSetFocusControl(TWinControl* control) = 0;

 private:
  void Announce();

  std::string caption_;
  std::string accessiblePrefix_;
  TColor fontColor_ = clWindowText;
  TWinControl* focusControl_ = nullptr;
};

class TEdit : public TWinControl {
 public:
  std::string Text() const { return DoText(); }
  void SetText(std::string_view text);
  void SetColors(TColor font, TColor background) { DoSetColors(font, background); }

  TNotifyEvent OnChange;

 protected:
  // The native text has changed, or may have: typed, pasted, cut or set. Fires when it differs
  // from the text last seen.
  void TextChanged();

  virtual std::string DoText() const = 0;
  virtual void DoSetText(std::string_view text) = 0;
  virtual void DoSetColors(TColor font, TColor background) = 0;

 private:
  std::string seen_;
};

class TComboBox : public TWinControl {
 public:
  int ItemIndex() const { return DoItemIndex(); }
  std::string Text() const { return DoText(); }
  void SetText(std::string_view text) { DoSetText(text); }
  // Adding changes neither the position nor the text.
  void AddItem(std::string_view item);
  void SetColors(TColor font, TColor background) { DoSetColors(font, background); }

  TNotifyEvent OnChange;

 protected:
  const std::vector<std::string>& Items() const { return items_; }
  // Printable text was typed or committed into the edit part: completes, then fires.
  void Typed();
  // Any other edit of the text, or a Backspace with nothing to delete: leaves no item, fires.
  void Edited();
  // The toolkit's own list chose another item: fires.
  void Chosen();
  // For a backend that draws its own list: shows the item from its first character and fires,
  // unless it already stands there. index is an item's position, 0 to the count less one.
  void Choose(int index);

  virtual int DoItemIndex() const = 0;
  virtual std::string DoText() const = 0;
  // Shows the text from its first character; fires nothing.
  virtual void DoSetText(std::string_view text) = 0;
  virtual void DoAddItem(std::string_view item) = 0;
  // Makes index the position, firing nothing: an item's text shows in the edit part; -1 keeps
  // the text and the caret as they are.
  virtual void DoSelect(int index) = 0;
  // Highlights [start, end) of the edit part's text, the caret at the end.
  virtual void DoHighlight(int start, int end) = 0;
  virtual void DoSetColors(TColor font, TColor background) = 0;
  // Whether item begins with typed, case ignored; the default folds ASCII letters only.
  virtual bool DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const;

 private:
  std::vector<std::string> items_;
};

class TButton : public TWinControl {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  void SetFontColor(TColor colour) { DoSetFontColor(colour); }

  TNotifyEvent OnClick;

 protected:
  void Clicked();

  virtual void DoSetCaption(std::string_view caption) = 0;
  virtual void DoSetFontColor(TColor colour) = 0;

 private:
  std::string caption_;
};

}  // namespace vd::platform

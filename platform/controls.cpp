// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls.h"

#include <cstddef>

#include "core/contract.h"
#include "platform/common/accessible_name.h"
#include "platform/common/completion.h"
#include "platform/common/guard.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace vd::platform {
namespace {

// An empty std::function is skipped, so a control with no handler fires nothing.
void Fire(const TNotifyEvent& event) {
  if (event) RunGuarded(event);
}

// Highlight positions count UTF-16 units, not UTF-8 bytes: "铜" is 3 bytes but 1 unit, so byte
// sizes would misplace a highlight beyond ASCII.
int Utf16Length(std::string_view text) {
  return static_cast<int>(text::Utf16Length(text));
}

}  // namespace

// The caption is stored before the primitives run, so FitToCaption measures the new text and
// Announce builds the accessible name from it.
void TLabel::SetCaption(std::string_view caption) {
  caption_ = caption;
  DoSetCaption(caption_);
  FitToCaption();
  Announce();
}

void TLabel::SetFontColor(TColor colour) {
  fontColor_ = colour;
  DoSetFontColor(colour);
}

void TLabel::SetAccessiblePrefix(std::string_view prefix) {
  accessiblePrefix_ = prefix;
  Announce();
}

void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  DoSetFocusControl(control);
}

void TLabel::FitToCaption() {
  // An empty caption is measured as " ", so an empty label keeps a space's width; a nullopt extent
  // leaves the bounds to the toolkit.
  if (const auto extent = DoMeasure(caption_.empty() ? " " : caption_)) DoResize(*extent);
}

void TLabel::Announce() {
  // With no prefix the accessible name is never set here.
  if (!accessiblePrefix_.empty()) DoSetAccessibleName(AccessibleName(accessiblePrefix_, caption_));
}

void TEdit::SetText(std::string_view text) {
  // The early return compares with seen_. TextChanged then re-reads the native text, so a change
  // the backend already reported inside DoSetText has updated seen_, and this second call fires
  // nothing.
  if (text == seen_) return;
  DoSetText(text);
  // The toolkit may have reported the change already, inside DoSetText.
  TextChanged();
}

void TEdit::TextChanged() {
  std::string text = DoText();
  if (text == seen_) return;
  seen_ = std::move(text);
  Fire(OnChange);
}

void TComboBox::AddItem(std::string_view item) {
  items_.emplace_back(item);
  DoAddItem(item);
}

void TComboBox::Typed() {
  // Completion example: with items "1.5" and "120", typing "1" finds 0. DoSelect shows "1.5", and
  // the highlight runs from 1 to 3, covering ".5". A negative result finds no item and sets no
  // highlight.
  const std::string typed = DoText();
  const int found = CompletedItem(
      static_cast<int>(items_.size()), [this](int i) -> const std::string& { return items_[i]; },
      typed,
      [this](const std::string& item, const std::string& start) {
        return DoBeginsIgnoringCase(item, start);
      });
  DoSelect(found);
  if (found >= 0) DoHighlight(Utf16Length(typed), Utf16Length(items_[found]));
  Fire(OnChange);
}

void TComboBox::Edited() {
  DoSelect(-1);
  Fire(OnChange);
}

void TComboBox::Chosen() {
  Fire(OnChange);
}

void TComboBox::Choose(int index) {
  VD_EXPECTS(index >= 0 && static_cast<std::size_t>(index) < items_.size());
  // Choosing the item already shown, at the same position and with the same text, fires nothing.
  if (index == DoItemIndex() && DoText() == items_[index]) return;
  DoSelect(index);
  // The text is set after DoSelect so that it shows from its first character.
  DoSetText(items_[index]);
  Fire(OnChange);
}

bool TComboBox::DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const {
  return text::StartsWithIgnoringAsciiCase(item, typed);
}

void TButton::SetCaption(std::string_view caption) {
  caption_ = caption;
  DoSetCaption(caption_);
}

void TButton::Clicked() {
  Fire(OnClick);
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/null/controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/null/form.h"
#include "text/utf.h"

namespace vd::platform {

TNullExtent NullTextExtent(std::string_view text, int fontHeight) {
  const int height = std::abs(fontHeight);
  TNullExtent extent{0, height + height / 5};
  for (const char32_t code : text::CodePoints(text))
    extent.width += code < 0x1100 ? (height + 1) / 2 : height;
  return extent;
}

std::string TNullLine::Text() const {
  return text::Utf8FromUtf16(units_);
}

void TNullLine::SetText(std::string_view text) {
  units_ = text::Utf16FromUtf8(text);
  // Setting the text puts both anchor and caret at 0, so no highlight survives.
  Select(0, 0);
}

std::pair<int, int> TNullLine::Selection() const {
  return std::minmax(anchor_, caret_);
}

void TNullLine::Select(int anchor, int caret) {
  // Positions are clamped to the line's ends. The anchor may lie after the caret, and Selection
  // orders the pair.
  anchor_ = std::clamp(anchor, 0, Length());
  caret_ = std::clamp(caret, 0, Length());
}

void TNullLine::Insert(std::string_view text) {
  // A highlight is replaced first. The caret then follows the inserted units, with nothing
  // highlighted.
  DeleteSelection();
  const std::u16string inserted = text::Utf16FromUtf8(text);
  units_.insert(static_cast<std::size_t>(caret_), inserted);
  caret_ += static_cast<int>(inserted.size());
  anchor_ = caret_;
}

bool TNullLine::DeleteSelection() {
  const auto [start, end] = Selection();
  if (start == end) return false;
  units_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  Select(start, start);
  return true;
}

bool TNullLine::DeleteBackward() {
  // A highlight is deleted in preference to the unit before the caret. Returns false only with no
  // highlight and the caret at the start.
  if (DeleteSelection()) return true;
  if (caret_ == 0) return false;
  Select(caret_ - 1, caret_);
  return DeleteSelection();
}

bool TNullLine::DeleteForward() {
  if (DeleteSelection()) return true;
  if (caret_ == Length()) return false;
  Select(caret_, caret_ + 1);
  return DeleteSelection();
}

namespace {

// The keys that move within a line or edit it; true when the text changed.
bool EditLine(TNullLine& line, TNullKey key) {
  switch (key) {
    case TNullKey::Backspace:
      return line.DeleteBackward();
    case TNullKey::Delete:
      return line.DeleteForward();
    case TNullKey::Cut:
      return line.DeleteSelection();
    case TNullKey::Home:
      line.Select(0, 0);
      return false;
    case TNullKey::SelectAll:
      line.SelectAll();
      return false;
    default:
      return false;
  }
}

// The keys that change the text, which a read-only edit refuses; Home and SelectAll still move the
// caret in it.
bool Edits(TNullKey key) {
  return key == TNullKey::Backspace || key == TNullKey::Delete || key == TNullKey::Cut;
}

}  // namespace

std::optional<TLabel::TExtent> TNullLabel::DoMeasure(std::string_view text) const {
  const TNullExtent extent = NullTextExtent(text, fontHeight);
  return TExtent{extent.width, extent.height};
}

void TNullLabel::DoResize(const TExtent& extent) {
  bounds.width = extent.width;
  bounds.height = extent.height;
}

void TNullEdit::Type(std::string_view text) {
  // A read-only edit ignores typing. TextChanged decides whether OnChange fires, since the
  // inserted text may leave the line as it was.
  if (readOnly) return;
  line_.Insert(text);
  TextChanged();
}

void TNullEdit::Press(TNullKey key) {
  if (readOnly && Edits(key)) return;
  if (EditLine(line_, key)) TextChanged();
}

void TNullEdit::DoSetColors(TColor font, TColor paper) {
  fontColour = font;
  background = paper;
}

void TNullComboBox::Type(std::string_view text) {
  // Typing goes through Typed and completes, while a paste goes through Edited and never
  // completes.
  line_.Insert(text);
  Typed();
}

void TNullComboBox::Paste(std::string_view text) {
  line_.Insert(text);
  Edited();
}

void TNullComboBox::Press(TNullKey key) {
  // Backspace reports Edited even when nothing was deleted. Home and SelectAll change no text and
  // fire nothing.
  if (EditLine(line_, key) || key == TNullKey::Backspace) Edited();
}

void TNullComboBox::DoSelect(int index) {
  index_ = index;
  // For -1 the line is kept as it is. Otherwise the item's text replaces it with the caret at the
  // start, and Typed then adds the highlight.
  if (index >= 0) line_.SetText(Items()[static_cast<std::size_t>(index)]);
}

void TNullComboBox::DoSetColors(TColor font, TColor paper) {
  fontColour = font;
  background = paper;
}

void TNullButton::Press(TNullKey key) {
  // Enter and Space click; the arrow keys move the focus along the form's tab order, backward or
  // forward; other keys do nothing.
  switch (key) {
    case TNullKey::Enter:
    case TNullKey::Space:
      Clicked();
      break;
    case TNullKey::Left:
    case TNullKey::Up:
      form_.SelectNext(false);
      break;
    case TNullKey::Right:
    case TNullKey::Down:
      form_.SelectNext(true);
      break;
    default:
      break;
  }
}

}  // namespace vd::platform

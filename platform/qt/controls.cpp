// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/controls.h"

#include <limits>

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "platform/common/completion.h"
#include "text/utf.h"

namespace vd::platform {
namespace {

void SetPaletteColour(QWidget* widget, QPalette::ColorRole role, TColor colour) {
  // Works on a copy of the widget's palette and changes one role only, so the other roles keep
  // their values.
  QPalette palette = widget->palette();
  palette.setColor(role, ToQColor(colour));
  widget->setPalette(palette);
}

// Both the main Return key and the keypad Enter count.
bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// QLineEdit keeps every edit for undo until its text is set, so a field typed into all day
// grows without bound. Restarting the history every so many edits bounds it; undo then reaches
// back to the last restart.
constexpr int UndoDepth = 64;

// Setting a line edit's text to itself restarts its undo history but also loses the caret and
// selection, so those are read first and put back afterwards.
void RestartUndoHistory(QLineEdit* edit) {
  const int cursor = edit->cursorPosition();
  const int start = edit->selectionStart();
  const int length = edit->selectionLength();
  // Blocks the edit's signals, so re-setting the same text emits no textChanged to listeners.
  const QSignalBlocker block(edit);
  edit->setText(edit->text());
  // With no selection, selectionStart is -1, and only the caret is restored.
  if (start < 0) {
    edit->setCursorPosition(cursor);
  } else if (cursor == start) {
    edit->setSelection(start + length, -length);
  } else {
    edit->setSelection(start, length);
  }
}

void PrepareLineEdit(QLineEdit* edit) {
  // Lifts QLineEdit's default length limit, so long texts are not cut short.
  edit->setMaxLength(std::numeric_limits<int>::max());
  // Each line edit gets its own counter inside the lambda; textEdited fires only for the user's
  // edits, so text set by code is not counted.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, edits = 0]() mutable {
    // The 64th, 128th and every later multiple of UndoDepth edit restarts the history.
    if (++edits < UndoDepth) return;
    edits = 0;
    RestartUndoHistory(edit);
  });
}

}  // namespace

QString ToQString(std::string_view text) {
  // Converts through UTF-16 code units; QChar and char16_t are both 16-bit code units, so the
  // buffer is reinterpreted without a copy.
  const std::u16string units = text::Utf16FromUtf8(text);
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

std::string FromQString(const QString& text) {
  return text::Utf8FromUtf16(
      {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())});
}

QWidget* Native(TWinControl* control) {
  // Cross-casts to the QWidget base; it yields nullptr for a null control or for one that is not
  // also a QWidget.
  return dynamic_cast<QWidget*>(control);
}

TQtLabel::TQtLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // The label paints its own background from its palette.
  setAutoFillBackground(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(0);
  setIndent(0);
  // Pushes the interface's current font colour into the palette, so that the widget matches it
  // from the start.
  SetFontColor(FontColor());
  FitToCaption();
}

void TQtLabel::DoSetFontColor(TColor colour) {
  SetPaletteColour(this, QPalette::WindowText, colour);
}

void TQtLabel::DoSetCentred(bool centred) {
  setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

std::optional<TLabel::TExtent> TQtLabel::DoMeasure(std::string_view text) const {
  const QFontMetrics metrics(font());
  return TExtent{metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void TQtLabel::DoSetFocusControl(TWinControl* control) {
  setBuddy(Native(control));
}

void TQtLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The base handler runs first, so FitToCaption measures with the new font.
  if (event->type() == QEvent::FontChange) FitToCaption();
}

TQtEdit::TQtEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
  PrepareLineEdit(this);
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TQtEdit::DoSetColors(TColor font, TColor background) {
  SetPaletteColour(this, QPalette::Text, font);
  SetPaletteColour(this, QPalette::Base, background);
}

void TQtEdit::keyPressEvent(QKeyEvent* event) {
  // Accepting Enter stops it here: it neither edits the text nor propagates to the parent.
  if (IsEnter(event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TQtEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Only a focus by Tab or Shift+Tab selects the whole text; a click leaves the caret where it
  // landed.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
    selectAll();
  }
}

TQtComboBox::TQtComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // With NoInsert, Enter never adds the typed text as a new item.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(DroppedRows);
  setCompleter(nullptr);  // its inline completion would not move the selected position
  // Qt selects an item matching the text when the focus leaves; the position stays where the
  // user's typing left it instead.
  QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
  PrepareLineEdit(lineEdit());
  connect(lineEdit(), &QLineEdit::textEdited, this, &TQtComboBox::TextEdited);
  // The caret goes back to 0 so that the start of the chosen item shows, and then Chosen is
  // reported.
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    lineEdit()->setCursorPosition(0);
    Chosen();
  });
}

void TQtComboBox::DoSetText(std::string_view text) {
  // With signals blocked, no currentIndexChanged fires, so setting the text never reports Chosen.
  const QSignalBlocker block(this);
  setEditText(ToQString(text));
  lineEdit()->setCursorPosition(0);
}

void TQtComboBox::DoAddItem(std::string_view item) {
  const QSignalBlocker block(this);
  // Adding an item can change the current index, for example when the first item is added; the
  // earlier index and edit text are then restored so that adding never changes what is shown.
  const int position = currentIndex();
  const QString text = currentText();
  addItem(ToQString(item));
  if (currentIndex() != position) {
    setCurrentIndex(position);
    setEditText(text);
    lineEdit()->setCursorPosition(0);
  }
}

void TQtComboBox::DoSetColors(TColor font, TColor background) {
  SetPaletteColour(this, QPalette::Text, font);
  SetPaletteColour(this, QPalette::Base, background);
  SetPaletteColour(lineEdit(), QPalette::Text, font);
  SetPaletteColour(lineEdit(), QPalette::Base, background);
}

bool TQtComboBox::DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const {
  return ToQString(item).startsWith(ToQString(typed), Qt::CaseInsensitive);
}

void TQtComboBox::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    event->accept();
    return;
  }
  // A key that yields a printable character counts as typing to be completed; other edits, such as
  // deleting, count as plain edits.
  completing_ = !event->text().isEmpty() && event->text().at(0).isPrint();
  const bool backspace = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier;
  // Cleared so that TextEdited, if it runs inside the base handler, records whether this key
  // actually edited the text.
  edited_ = false;
  QComboBox::keyPressEvent(event);
  completing_ = false;
  // With nothing to delete the line edit reports no edit, yet Backspace still deselects.
  if (backspace && !edited_) Edited();
}

void TQtComboBox::inputMethodEvent(QInputMethodEvent* event) {
  // An input method's committed text counts as typing, just as a printable key does.
  completing_ = !event->commitString().isEmpty();
  QComboBox::inputMethodEvent(event);
  completing_ = false;
}

void TQtComboBox::DoSelect(int index) {
  const QSignalBlocker block(this);
  // The text is set explicitly as well, so the line edit shows exactly the item's text.
  if (index >= 0) {
    setCurrentIndex(index);
    lineEdit()->setText(itemText(index));
    return;
  }
  // With no item selected already, there is nothing to do.
  if (currentIndex() == -1) return;
  // Leaves no item selected but keeps the text and the caret the user's typing left.
  const QString text = lineEdit()->text();
  const int cursor = lineEdit()->cursorPosition();
  // Clearing the index also clears the edit text, which is why the text and caret were saved
  // first.
  setCurrentIndex(-1);
  lineEdit()->setText(text);
  lineEdit()->setCursorPosition(cursor);
}

void TQtComboBox::TextEdited() {
  edited_ = true;
  // Typing goes to Typed for completion; any other edit goes to Edited.
  if (completing_) {
    Typed();
  } else {
    Edited();
  }
}

TQtButton::TQtButton(QWidget* parent) : QPushButton(parent) {
  // Qt's own default-button handling is switched off, and this class's keyPressEvent handles Enter
  // itself.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

void TQtButton::DoSetFontColor(TColor colour) {
  SetPaletteColour(this, QPalette::ButtonText, colour);
}

void TQtButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // click() emits clicked, which reaches Clicked() through the connection in the constructor.
      click();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      // The arrow keys move the focus the way Shift+Tab and Tab do.
      focusNextPrevChild(false);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    default:
      QPushButton::keyPressEvent(event);
  }
}

}  // namespace vd::platform

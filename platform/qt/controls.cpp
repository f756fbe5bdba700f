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

#include "platform/accessible_name.h"
#include "platform/completion.h"
#include "platform/guard.h"

namespace vd::platform {
namespace {

void SetPaletteColour(QWidget* widget, QPalette::ColorRole role, TColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, ToQColor(colour));
  widget->setPalette(palette);
}

bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// QLineEdit keeps every edit for undo until its text is set, so a field typed into all day
// grows without bound. Restarting the history every so many edits bounds it; undo then reaches
// back to the last restart.
constexpr int kUndoDepth = 64;

void RestartUndoHistory(QLineEdit* edit) {
  const int cursor = edit->cursorPosition();
  const int start = edit->selectionStart();
  const int length = edit->selectionLength();
  const QSignalBlocker block(edit);
  edit->setText(edit->text());
  if (start < 0) {
    edit->setCursorPosition(cursor);
  } else if (cursor == start) {
    edit->setSelection(start + length, -length);
  } else {
    edit->setSelection(start, length);
  }
}

void PrepareLineEdit(QLineEdit* edit) {
  edit->setMaxLength(std::numeric_limits<int>::max());
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, edits = 0]() mutable {
    if (++edits < kUndoDepth) return;
    edits = 0;
    RestartUndoHistory(edit);
  });
}

}  // namespace

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* Native(TWinControl* control) {
  return dynamic_cast<QWidget*>(control);
}

TQtLabel::TQtLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAutoFillBackground(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(0);
  setIndent(0);
  SetFontColor(fontColor_);
  AdjustBounds();
}

void TQtLabel::SetCaption(std::string_view caption) {
  setText(ToQString(caption));
  if (!accessiblePrefix_.isEmpty()) {
    setAccessibleName(ToQString(AccessibleName(accessiblePrefix_.toStdString(), caption)));
  }
  AdjustBounds();
}

void TQtLabel::SetFontColor(TColor colour) {
  fontColor_ = colour;
  SetPaletteColour(this, QPalette::WindowText, colour);
}

void TQtLabel::SetCentred(bool centred) {
  setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

void TQtLabel::SetAccessiblePrefix(std::string_view prefix) {
  accessiblePrefix_ = ToQString(prefix);
  SetCaption(Caption());
}

void TQtLabel::SetFocusControl(TWinControl* control) {
  setBuddy(Native(control));
}

void TQtLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustBounds();
}

void TQtLabel::AdjustBounds() {
  const QFontMetrics metrics(font());
  const int width = metrics.horizontalAdvance(text().isEmpty() ? QStringLiteral(" ") : text());
  setGeometry(x(), y(), width, metrics.height());
}

TQtEdit::TQtEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
  PrepareLineEdit(this);
  connect(this, &QLineEdit::textChanged, this, &TQtEdit::TextChanged);
}

void TQtEdit::SetColors(TColor font, TColor background) {
  SetPaletteColour(this, QPalette::Text, font);
  SetPaletteColour(this, QPalette::Base, background);
}

void TQtEdit::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TQtEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
    selectAll();
  }
}

void TQtEdit::TextChanged() {
  if (OnChange) RunGuarded(OnChange);
}

TQtComboBox::TQtComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(DroppedRows);
  setCompleter(nullptr);  // its inline completion would not move the selected position
  // Qt selects an item matching the text when the focus leaves; the position stays where the
  // user's typing left it instead.
  QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
  PrepareLineEdit(lineEdit());
  connect(lineEdit(), &QLineEdit::textEdited, this, &TQtComboBox::TextEdited);
  connect(this, &QComboBox::currentIndexChanged, this, &TQtComboBox::IndexChanged);
}

void TQtComboBox::SetText(std::string_view text) {
  const QSignalBlocker block(this);
  setEditText(ToQString(text));
  lineEdit()->setCursorPosition(0);
}

void TQtComboBox::AddItem(std::string_view item) {
  const QSignalBlocker block(this);
  const int position = currentIndex();
  const QString text = currentText();
  addItem(ToQString(item));
  if (currentIndex() != position) {
    setCurrentIndex(position);
    setEditText(text);
    lineEdit()->setCursorPosition(0);
  }
}

void TQtComboBox::SetColors(TColor font, TColor background) {
  SetPaletteColour(this, QPalette::Text, font);
  SetPaletteColour(this, QPalette::Base, background);
  SetPaletteColour(lineEdit(), QPalette::Text, font);
  SetPaletteColour(lineEdit(), QPalette::Base, background);
}

void TQtComboBox::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    event->accept();
    return;
  }
  completing_ = !event->text().isEmpty() && event->text().at(0).isPrint();
  const bool backspace = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier;
  edited_ = false;
  QComboBox::keyPressEvent(event);
  completing_ = false;
  // With nothing to delete the line edit reports no edit, yet Backspace still deselects.
  if (backspace && !edited_) {
    DeselectKeepingText();
    Fire();
  }
}

void TQtComboBox::inputMethodEvent(QInputMethodEvent* event) {
  completing_ = !event->commitString().isEmpty();
  QComboBox::inputMethodEvent(event);
  completing_ = false;
}

void TQtComboBox::DeselectKeepingText() {
  if (currentIndex() == -1) return;
  const QSignalBlocker block(this);
  const QString text = lineEdit()->text();
  const int cursor = lineEdit()->cursorPosition();
  setCurrentIndex(-1);
  lineEdit()->setText(text);
  lineEdit()->setCursorPosition(cursor);
}

void TQtComboBox::TextEdited(const QString& text) {
  edited_ = true;
  const int found =
      completing_ ? CompletedItem(
                        count(), [this](int i) { return itemText(i); }, text,
                        [](const QString& item, const QString& typed) {
                          return item.startsWith(typed, Qt::CaseInsensitive);
                        })
                  : -1;
  {
    const QSignalBlocker block(this);
    if (found >= 0) {
      const QString item = itemText(found);
      setCurrentIndex(found);
      lineEdit()->setText(item);
      lineEdit()->setSelection(static_cast<int>(text.size()),
                               static_cast<int>(item.size() - text.size()));
    }
  }
  if (found < 0) DeselectKeepingText();
  Fire();
}

void TQtComboBox::IndexChanged() {
  lineEdit()->setCursorPosition(0);
  Fire();
}

void TQtComboBox::Fire() {
  if (OnChange) RunGuarded(OnChange);
}

TQtButton::TQtButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, &TQtButton::Clicked);
}

void TQtButton::SetFontColor(TColor colour) {
  SetPaletteColour(this, QPalette::ButtonText, colour);
}

void TQtButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      click();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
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

void TQtButton::Clicked() {
  if (OnClick) RunGuarded(OnClick);
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend: platform/controls.h's primitives over Qt 6 Widgets.
//
// Implements: every primitive, over QLabel, QLineEdit, QComboBox and QPushButton; a caption is
//   its control's buddy, which gives the control its accessible name, and a label with a prefix
//   names itself (AT-SPI); the combo box's own completer and its choice of an item on leaving are
//   switched off for the shared completion; an input method's committed text completes too;
//   the error box's input release lets go of a mouse or keyboard grab (application.h); dialogs
//   wrapped and scrolled as platform/dialogs.h says (dialogs.h); the window manager's frame
//   asked for before the window is mapped, so that it stands at its outer bounds (frame.h).
// Leaves out: Qt's own resolution scaling, which would move and grow the window itself (the
//   layout's rule scales the controls instead); a line edit's undo reaches back a bounded way.
// Native() gives the widget behind an interface pointer, for the backend and its tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls.h"
#include "platform/qt/colours.h"

namespace vd::platform {

// Texts between UTF-8 and Qt's UTF-16, by the rules of text/utf.h.
QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

class TQtLabel : public QLabel, public TLabel {
  Q_OBJECT

 public:
  explicit TQtLabel(QWidget* parent);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void DoSetCaption(std::string_view caption) override { setText(ToQString(caption)); }
  void DoSetFontColor(TColor colour) override;
  void DoSetCentred(bool centred) override;
  std::optional<TExtent> DoMeasure(std::string_view text) const override;
  void DoResize(const TExtent& extent) override {
    setGeometry(x(), y(), extent.width, extent.height);
  }
  void DoSetAccessibleName(std::string_view name) override { setAccessibleName(ToQString(name)); }
  void DoSetFocusControl(TWinControl* control) override;
};

class TQtEdit : public QLineEdit, public TEdit {
  Q_OBJECT

 public:
  explicit TQtEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  std::string DoText() const override { return FromQString(text()); }
  void DoSetText(std::string_view text) override { setText(ToQString(text)); }
  void DoSetColors(TColor font, TColor background) override;
};

class TQtComboBox : public QComboBox, public TComboBox {
  Q_OBJECT

 public:
  explicit TQtComboBox(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  int DoItemIndex() const override { return currentIndex(); }
  std::string DoText() const override { return FromQString(currentText()); }
  void DoSetText(std::string_view text) override;
  void DoAddItem(std::string_view item) override;
  void DoSelect(int index) override;
  void DoHighlight(int start, int end) override { lineEdit()->setSelection(start, end - start); }
  void DoSetColors(TColor font, TColor background) override;
  bool DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const override;
  void TextEdited();

  bool completing_ = false;
  bool edited_ = false;
};

class TQtButton : public QPushButton, public TButton {
  Q_OBJECT

 public:
  explicit TQtButton(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void DoSetCaption(std::string_view caption) override { setText(ToQString(caption)); }
  void DoSetFontColor(TColor colour) override;
};

// The widget behind a control: Native(form->Edit1)->selectedText().
QWidget* Native(TWinControl* control);
inline TQtLabel* Native(TLabel* label) {
  return static_cast<TQtLabel*>(label);
}
inline TQtEdit* Native(TEdit* edit) {
  return static_cast<TQtEdit*>(edit);
}
inline TQtComboBox* Native(TComboBox* combo) {
  return static_cast<TQtComboBox*>(combo);
}
inline TQtButton* Native(TButton* button) {
  return static_cast<TQtButton*>(button);
}

}  // namespace vd::platform

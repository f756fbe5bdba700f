// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of platform/controls.h over Qt widgets: a caption's screen-reader link is the
// label's buddy, and the combo box's own completer is replaced by the shared completion rule.
// Native() gives the widget behind an interface pointer, for the backend and its tests.
#pragma once

#include <string>
#include <string_view>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls.h"
#include "platform/qt/colours.h"

namespace vd::platform {

QString ToQString(std::string_view text);

class TQtLabel : public QLabel, public TLabel {
  Q_OBJECT

 public:
  explicit TQtLabel(QWidget* parent);

  std::string Caption() const override { return text().toStdString(); }
  void SetCaption(std::string_view caption) override;
  void SetFontColor(TColor colour) override;
  TColor FontColor() const override { return fontColor_; }
  void SetCentred(bool centred) override;
  void SetAccessiblePrefix(std::string_view prefix) override;
  void SetFocusControl(TWinControl* control) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void AdjustBounds();

  TColor fontColor_ = clWindowText;
  QString accessiblePrefix_;
};

class TQtEdit : public QLineEdit, public TEdit {
  Q_OBJECT

 public:
  explicit TQtEdit(QWidget* parent);

  std::string Text() const override { return text().toStdString(); }
  void SetText(std::string_view text) override { setText(ToQString(text)); }
  void SetColors(TColor font, TColor background) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void TextChanged();
};

class TQtComboBox : public QComboBox, public TComboBox {
  Q_OBJECT

 public:
  explicit TQtComboBox(QWidget* parent);

  int ItemIndex() const override { return currentIndex(); }
  std::string Text() const override { return currentText().toStdString(); }
  void SetText(std::string_view text) override;
  void AddItem(std::string_view item) override;
  void SetColors(TColor font, TColor background) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void TextEdited(const QString& text);
  void DeselectKeepingText();
  void IndexChanged();
  void Fire();

  bool completing_ = false;
  bool edited_ = false;
};

class TQtButton : public QPushButton, public TButton {
  Q_OBJECT

 public:
  explicit TQtButton(QWidget* parent);

  std::string Caption() const override { return text().toStdString(); }
  void SetCaption(std::string_view caption) override { setText(ToQString(caption)); }
  void SetFontColor(TColor colour) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Clicked();
};

// The widget behind a control: Native(form->Edit1)->selectedText().
QWidget* Native(TWinControl* control);
inline TQtLabel* Native(TLabel* label) { return static_cast<TQtLabel*>(label); }
inline TQtEdit* Native(TEdit* edit) { return static_cast<TQtEdit*>(edit); }
inline TQtComboBox* Native(TComboBox* combo) { return static_cast<TQtComboBox*>(combo); }
inline TQtButton* Native(TButton* button) { return static_cast<TQtButton*>(button); }

}  // namespace vd::platform

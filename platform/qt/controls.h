// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of platform/controls.h over Qt widgets: a caption's screen-reader link is the
// label's buddy, and the combo box's own completer is replaced by the shared completion rule.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/colours.h"

namespace vd::platform {

using TNotifyEvent = std::function<void()>;
// A control that can take the focus: an edit, a combo box or a button.
using TWinControl = QWidget;

QString ToQString(std::string_view text);

class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent);

  std::string Caption() const { return text().toStdString(); }
  void SetCaption(std::string_view caption);
  void SetFontColor(TColor colour);
  TColor FontColor() const { return fontColor_; }
  void SetCentred(bool centred);
  // A screen reader hears the prefix and then the caption: "单相线路电压降: 铜芯 = 3.49%".
  void SetAccessiblePrefix(std::string_view prefix);
  void SetFocusControl(TWinControl* control) { setBuddy(control); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void AdjustBounds();

  TColor fontColor_ = clWindowText;
  QString accessiblePrefix_;
};

class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent);

  std::string Text() const { return text().toStdString(); }
  void SetText(std::string_view text) { setText(ToQString(text)); }
  void SetColors(TColor font, TColor background);

  TNotifyEvent OnChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void TextChanged();
};

class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent);

  int ItemIndex() const { return currentIndex(); }
  std::string Text() const { return currentText().toStdString(); }
  void SetText(std::string_view text);
  // Adding changes neither the position nor the text.
  void AddItem(std::string_view item);
  void SetColors(TColor font, TColor background);

  TNotifyEvent OnChange;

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

class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent);

  std::string Caption() const { return text().toStdString(); }
  void SetCaption(std::string_view caption) { setText(ToQString(caption)); }
  void SetFontColor(TColor colour);

  TNotifyEvent OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Clicked();
};

}  // namespace vd::platform

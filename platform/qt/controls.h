// SPDX-License-Identifier: GPL-3.0-or-later
// The standard controls as the window uses them, over Qt widgets. Texts cross this boundary as
// UTF-8 std::string; events are plain callbacks that run inside RunGuarded.
//
// TLabel: one line, opaque in its parent's background, sized to its text and font with its
//   left edge kept; an empty label is one space wide. A caption names the control it describes
//   with SetFocusControl, which is how a screen reader learns the control's name.
// TEdit: single line; Tab into it selects all; read-only refuses typing but takes the focus;
//   OnChange fires once for every real change of the text, typed or set, before SetText returns,
//   and not when set to the text it holds; Enter does nothing.
// TComboBox: editable, items in insertion order, at most 8 rows dropped, typed text never
//   becomes an item. Typing completes to the first item the text begins (case-insensitive),
//   selects it and highlights the completed tail; Backspace and Delete leave position -1.
//   OnChange fires on every change of the selected item and every edit of the text, after the
//   position is updated.
// TButton: mouse, Enter or Space clicks; Left/Up and Right/Down move the focus along the tab
//   order; never a default or cancel button.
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
// A text rule of platform/message_text.h, which takes and gives UTF-8, applied to a QString.
QString ThroughUtf8(const QString& text, std::string (*rule)(std::string_view));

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
  void SetFontColor(TColor colour);

  TNotifyEvent OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Clicked();
};

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message dialogs and its error box. They are reached through IDialogs, so that
// tests can record what would be shown without blocking on a modal loop.
//
// The real ones (TQtDialogs) are modal, made for one message and destroyed when closed, centred
// on the screen with their frame, wrapped at half the screen's width (inside a word when it is
// longer), scrolled when taller than two thirds of the screen; a carriage return is a line break
// and tabs are expanded. Their one plain "OK" button is both default and cancel: Enter, Esc, a
// click or the close box end them. The error box shows a quoted field text isolated, so that
// direction controls in it cannot reorder the sentence around it.
#pragma once

#include <memory>

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/qt/frame.h"

namespace vd::platform {

enum class TDialogKind {
  Information,  // the information icon
  Plain,        // no icon
  Error,        // the stop icon
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void Show(TDialogKind kind, const QString& caption, const QString& text) = 0;
};

class TQtDialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, const QString& caption, const QString& text) override;
};

// The rules of platform/message_text.h on Qt's texts.
QString DialogText(const QString& text);
QString IsolateQuoted(const QString& message);

// The lines that text takes at that width: broken at a word boundary, or anywhere inside a word
// that is wider; nothing dropped. An isolate left open at a line's end is closed there and
// reopened on the next line.
QStringList WrapLines(const QString& text, const QFont& font, int width);

class TMessageDialog : public QDialog {
  Q_OBJECT

 public:
  TMessageDialog(TDialogKind kind, const QString& caption, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Centre(const QMargins& frame);

  bool centred_ = false;
  QPoint placed_;
  std::unique_ptr<TFrameWatch> frameWatch_;
};

}  // namespace vd::platform

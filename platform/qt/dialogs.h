// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of platform/dialogs.h on Qt. They are wrapped inside a word when it is longer
// than half the screen, scrolled when taller than two thirds of the screen; Enter, Esc, a click
// or the close box end them.
#pragma once

#include <memory>
#include <string_view>

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/dialogs.h"
#include "platform/qt/frame.h"

namespace vd::platform {

class TQtDialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, std::string_view caption, std::string_view text) override;
};

// The lines that text takes at that width in the font, by the rule of platform/common/wrap.h.
QStringList WrapLines(const QString& text, const QFont& font, int width);

class TMessageDialog : public QDialog {
  Q_OBJECT

 public:
  // text: as shown, already shaped by ShownText.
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

// The program's message dialogs and its error box. They are reached through IDialogs, so that
// tests can record what would be shown without blocking on a modal loop.
//
// The real ones (TQtDialogs) are modal, made for one message and destroyed when closed, centred
// on the screen, wrapped at half the screen's width; a carriage return is a line break and tabs
// are expanded. Their one "OK" button is both default and cancel: Enter, Esc, a click or the
// close box end them.
#pragma once

#include <QDialog>
#include <QString>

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

// "  a\r\rb" -> "  a\n\nb"; tabs become spaces up to the next multiple of eight columns.
QString DialogText(const QString& text);

class TMessageDialog : public QDialog {
  Q_OBJECT

 public:
  TMessageDialog(TDialogKind kind, const QString& caption, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vd::platform

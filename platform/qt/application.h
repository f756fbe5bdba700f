// SPDX-License-Identifier: GPL-3.0-or-later
// The application on Qt: a QApplication subclass.
//
// Qt is not exception-safe, so no exception may unwind through its code: every handler of a
// form runs inside RunGuarded, which hands what it catches to HandleException. notify() catches
// whatever escapes anything else, as a last resort.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QString>
#include <QWidget>

#include "platform/qt/dialogs.h"

namespace vd::platform {

// The error box's text, by the rule of platform/message_text.h.
QString ErrorBoxText(const QString& message);

// Extended precision, rounding to nearest, ties to even; the faults are tested explicitly by
// the core, so nothing traps.
void SetArithmeticMode();

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  static TApplication* Instance();

  // The caption of the plain messages and of the error box.
  void SetTitle(std::string_view title);
  // The window icon of every form, from the program's icon resource of that name.
  void SetIcon(std::string_view resourceName);
  // Ties the windows to the desktop entry of that id, so a taskbar shows them under its icon.
  void SetDesktopFileName(std::string_view id);

  // Read at start-up and again whenever the system announces a locale change.
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

  // Returns the dialogs that were in use; tests put a recorder in.
  std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);

  void ShowMessage(std::string_view text);      // plain dialog, captioned with the title
  void ShowInformation(std::string_view text);  // information dialog, captioned "Information"
  void HandleException(const std::exception& failure);

  // Creates a form, hidden, owned by the application until it ends; the first one created
  // becomes the main form.
  template <class Form>
  Form* CreateForm() {
    auto form = std::make_unique<Form>();
    Form* created = form.get();
    forms_.push_back(std::move(form));
    return created;
  }

  // Shows the main form in its normal state and runs the loop until it is closed.
  int Run();

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void ReadDecimalSymbol();

  QString title_;
  std::string decimalSymbol_ = ".";
  std::unique_ptr<IDialogs> dialogs_;
  std::vector<std::unique_ptr<QWidget>> forms_;  // destroyed before the Qt application
};

// The one application; a form, and so every handler, runs only while it exists.
TApplication& Application();

// Runs a handler; a failure it raises is reported by the application's error box, and the
// event that ran it ends normally.
void RunGuarded(const std::function<void()>& handler);

}  // namespace vd::platform

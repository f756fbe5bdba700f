// The application object: its title, the decimal symbol, the main form and the loop, and the
// one place where a failure that a handler did not catch is reported, the error box.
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

#include <QApplication>
#include <QString>
#include <QWidget>

#include "platform/dialogs.h"

namespace vd::platform {

// The error box's text: the message with "." appended when it is not empty and its last
// character is above "." in code, so "!", ")", ",", "-", " " and "." get nothing.
//   ErrorBoxText("Floating point overflow") == "Floating point overflow."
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

  QString Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // Read at start-up and again whenever the system announces a locale change.
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

  // Returns the dialogs that were in use; tests put a recorder in.
  std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);

  void ShowMessage(std::string_view text);      // plain dialog, captioned with the title
  void ShowInformation(std::string_view text);  // information dialog, captioned "Information"
  void HandleException(const std::exception& failure);

  // The first form created becomes the main form. It is created hidden.
  template <class Form>
  Form* CreateForm() {
    auto* form = new Form();
    if (mainForm_ == nullptr) mainForm_ = form;
    return form;
  }
  QWidget* MainForm() const { return mainForm_; }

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
  QWidget* mainForm_ = nullptr;
};

// Runs a handler; a failure it raises is reported by the application's error box, and the
// event that ran it ends normally.
void RunGuarded(const std::function<void()>& handler);

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The application on Qt: a QApplication subclass. Qt is not exception-safe, so notify() runs
// every event guarded, as a last resort behind the guard around each handler.
#pragma once

#include <string_view>

#include <QApplication>
#include <QWidget>

#include "platform/application_front.h"
#include "platform/arithmetic.h"
#include "platform/guard.h"

namespace vd::platform {

class TApplication : public QApplication, public TApplicationFront {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  static TApplication* Instance();

  // The window icon of every form, from the program's icon resource of that name.
  void SetIcon(std::string_view resourceName);
  // Ties the windows to the desktop entry of that id, so a taskbar shows them under its icon.
  void SetDesktopFileName(std::string_view id);

  template <class Form>
  Form* CreateForm() {
    return forms_.Create<Form>();
  }

  // Shows the main form in its normal state and runs the loop until it is closed.
  int Run();

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;
  void ReleaseInput() override;

 private:
  void ReadDecimalSymbol();

  TForms<QWidget> forms_;  // destroyed before the Qt application
};

// The one application; a form, and so every handler, runs only while it exists.
TApplication& Application();

}  // namespace vd::platform

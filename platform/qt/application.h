// SPDX-License-Identifier: GPL-3.0-or-later
// The application on Qt: a QApplication subclass. Qt is not exception-safe, so notify() runs
// every event guarded, as a last resort behind the guard around each handler.
#pragma once

#include <string_view>

#include <QApplication>

#include "platform/application.h"

namespace vd::platform {

class TQtApplication : public QApplication, public INativeApplication {
  Q_OBJECT

 public:
  TQtApplication(TApplication& application, int& argc, char** argv);

  void SetIcon(std::string_view resourceName) override;
  void SetDesktopFileName(std::string_view id) override;
  void SetTitle(std::string_view) override {}
  void ReleaseInput() override;
  int Run(TForm* mainForm) override;

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void ReadDecimalSymbol();

  TApplication& application_;
};

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/application.h"

#include <cfenv>
#include <cstdlib>

#include <QEvent>
#include <QIcon>
#include <QLocale>

#include "core/failures.h"
#include "platform/message_text.h"
#include "platform/qt/controls.h"
#include "platform/qt/decimal_symbol.h"

namespace vd::platform {

QString ErrorBoxText(const QString& message) {
  return ThroughUtf8(message, &vd::platform::ErrorBoxText);
}

void SetArithmeticMode() {
  // The default environment is the x87 control word 0x037F and MXCSR 0x1F80: 64-bit
  // significand, round to nearest, all faults masked.
  std::fesetenv(FE_DFL_ENV);
}

namespace {

// Qt would scale every window by the screen's resolution over 96 (1.25 at 120 dpi), moving and
// growing the window itself; the layout's own rule scales the controls instead. A device pixel
// ratio that the platform or QT_SCALE_FACTOR sets stays with Qt. Must run before the
// application object is made; an explicit QT_ENABLE_HIGHDPI_SCALING is left as it is.
int& WithoutResolutionScaling(int& argc) {
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  }
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(WithoutResolutionScaling(argc), argv), dialogs_(std::make_unique<TQtDialogs>()) {
  ReadDecimalSymbol();
}

TApplication::~TApplication() = default;

TApplication* TApplication::Instance() {
  return qobject_cast<TApplication*>(qApp);
}

TApplication& Application() {
  TApplication* app = TApplication::Instance();
  if (app == nullptr) std::abort();  // a form made outside the application: a programming error
  return *app;
}

void TApplication::SetTitle(std::string_view title) {
  title_ = ToQString(title);
}

void TApplication::SetIcon(std::string_view resourceName) {
  setWindowIcon(QIcon(QStringLiteral(":/") + ToQString(resourceName)));
}

void TApplication::SetDesktopFileName(std::string_view id) {
  setDesktopFileName(ToQString(id));
}

std::unique_ptr<IDialogs> TApplication::SetDialogs(std::unique_ptr<IDialogs> dialogs) {
  std::swap(dialogs, dialogs_);
  return dialogs;
}

void TApplication::ShowMessage(std::string_view text) {
  dialogs_->Show(TDialogKind::Plain, title_, ToQString(text));
}

void TApplication::ShowInformation(std::string_view text) {
  dialogs_->Show(TDialogKind::Information, QStringLiteral("Information"), ToQString(text));
}

void TApplication::HandleException(const std::exception& failure) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
  const auto* own = dynamic_cast<const Exception*>(&failure);
  const std::string message = ErrorBoxText(own ? own->Message() : std::string(failure.what()));
  dialogs_->Show(TDialogKind::Error, title_, ToQString(message));
}

int TApplication::Run() {
  if (!forms_.empty()) forms_.front()->showNormal();
  return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    HandleException(failure);
  } catch (...) {
    HandleException(Exception("Unknown failure"));
  }
  return false;
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSymbol();
  return QApplication::event(event);
}

void TApplication::ReadDecimalSymbol() {
  decimalSymbol_ = DecimalSymbolOf(QLocale::system());
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    if (TApplication* app = TApplication::Instance()) app->HandleException(failure);
  } catch (...) {
    if (TApplication* app = TApplication::Instance()) {
      app->HandleException(Exception("Unknown failure"));
    }
  }
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/application.h"

#include <cstdlib>

#include <QEvent>
#include <QIcon>
#include <QLocale>

#include "platform/qt/controls.h"
#include "platform/qt/decimal_symbol.h"

namespace vd::platform {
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
    : QApplication(WithoutResolutionScaling(argc), argv) {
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

void TApplication::SetIcon(std::string_view resourceName) {
  setWindowIcon(QIcon(QStringLiteral(":/") + ToQString(resourceName)));
}

void TApplication::SetDesktopFileName(std::string_view id) {
  setDesktopFileName(ToQString(id));
}

void TApplication::ReleaseInput() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
}

int TApplication::Run() {
  if (QWidget* main = forms_.Main()) main->showNormal();
  return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return Guarded(false, [&] { return QApplication::notify(receiver, event); });
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSymbol();
  return QApplication::event(event);
}

void TApplication::ReadDecimalSymbol() {
  SetDecimalSymbol(DecimalSymbolOf(QLocale::system()));
}

}  // namespace vd::platform

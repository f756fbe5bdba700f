// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/application.h"

#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QWidget>

#include "platform/common/guard.h"
#include "platform/qt/controls.h"
#include "platform/qt/decimal_symbol.h"
#include "platform/qt/form.h"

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

std::unique_ptr<INativeApplication> NativeApplication(TApplication& application, int& argc,
                                                      char** argv) {
  return std::make_unique<TQtApplication>(application, argc, argv);
}

TQtApplication::TQtApplication(TApplication& application, int& argc, char** argv)
    : QApplication(WithoutResolutionScaling(argc), argv), application_(application) {
  ReadDecimalSymbol();
}

void TQtApplication::SetIcon(std::string_view resourceName) {
  setWindowIcon(QIcon(QStringLiteral(":/") + ToQString(resourceName)));
}

void TQtApplication::SetDesktopFileName(std::string_view id) {
  setDesktopFileName(ToQString(id));
}

void TQtApplication::ReleaseInput() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
}

int TQtApplication::Run(TForm* mainForm) {
  if (mainForm != nullptr) Native(*mainForm).showNormal();
  return exec();
}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  return Guarded(false, [&] { return QApplication::notify(receiver, event); });
}

bool TQtApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSymbol();
  return QApplication::event(event);
}

void TQtApplication::ReadDecimalSymbol() {
  application_.SetDecimalSymbol(DecimalSymbolOf(QLocale::system()));
}

}  // namespace vd::platform

// The program's entry: arithmetic mode, application, title and icon, the main form, the loop.
#include <QIcon>

#include "platform/application.h"
#include "ui/zidazar.h"

int main(int argc, char** argv) {
  vd::platform::SetArithmeticMode();
  vd::platform::TApplication application(argc, argv);  // reads the decimal symbol
  application.SetTitle(QStringLiteral("电压降计算"));
  application.setWindowIcon(QIcon(QStringLiteral(":/voltage-drop.xpm")));
  // Ties the window to its desktop entry, so the taskbar shows it under the entry's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(VD_APP_ID));
  application.CreateForm<TForm1>();
  return application.Run();
}

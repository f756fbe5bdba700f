// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: arithmetic mode, application, its title and icon, the main form, the loop.
#include "platform/application.h"
#include "ui/zidazar.h"

int main(int argc, char** argv) {
  vd::platform::SetArithmeticMode();
  vd::platform::TApplication application(argc, argv);  // reads the decimal symbol
  application.SetTitle("电压降计算");
  application.SetIcon("MAINICON");
  application.SetDesktopFileName(VD_APP_ID);
  application.CreateForm<TForm1>();
  return application.Run();
}

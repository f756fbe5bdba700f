// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the program-wide settings (title, icon, desktop identity), the
// decimal symbol, the forms and the loop, and the one place where a failure that a handler did
// not catch is reported, the error box. There is one from start-up to the end of the program;
// every form lives inside it.
//
//   TApplication application(argc, argv);
//   application.SetTitle("电压降计算");
//   application.SetIcon("MAINICON");             // the icon resource of that name
//   application.CreateForm<TForm1>();            // the first form is the main form
//   return application.Run();

#pragma once

#if defined(VD_PLATFORM_WIN32)
#include "platform/win32/application.h"
#else
#include "platform/qt/application.h"
#endif

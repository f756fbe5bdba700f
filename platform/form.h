// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level form whose controls stand at fixed pixel positions, created from a layout
// description (platform/layout.h). Its client area has the button-face colour and shows scroll
// bars when the window is made smaller than the extent of its controls. Controls are placed
// through the Create* functions, which apply the resolution scaling worked out when the form
// was made (platform/scaling.h); ApplyTabOrder chains the tab stops and focuses the first.
#pragma once

#if defined(VD_PLATFORM_WIN32)
#include "platform/win32/form.h"
#else
#include "platform/qt/form.h"
#endif

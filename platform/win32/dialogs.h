// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of platform/dialogs.h on Win32: the information and plain dialogs are made in
// memory for one message, modal to the active form, in the system's message-box font, one "OK"
// below the text. The error box is the system's message box, owned by the application's window,
// while every other window is disabled. A text taller than most of the screen is shown wrapped,
// in a box of the same look whose view scrolls (platform/win32/text_view.h).
#pragma once

#include <string_view>

#include "platform/dialogs.h"

namespace vd::platform {

class TWin32Dialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, std::string_view caption, std::string_view text) override;
};

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message dialogs and its error box. They are reached through IDialogs, so that
// tests can record what would be shown without blocking on a modal loop.
//
// The real ones (TWin32Dialogs): the information and plain dialogs are made in memory for one
// message, modal to the active form, in the system's message-box font, the text wrapped at half
// the screen's width with tabs expanded and a carriage return as a line break, one "OK" below
// it that is both default and cancel, centred on the screen. The error box is the system's
// message box, owned by the application's window, while every other window is disabled.
#pragma once

#include <string>

#include <windows.h>

namespace vd::platform {

enum class TDialogKind {
  Information,  // the information icon
  Plain,        // no icon
  Error,        // the stop icon
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void Show(TDialogKind kind, const std::wstring& caption, const std::wstring& text) = 0;
};

class TWin32Dialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, const std::wstring& caption, const std::wstring& text) override;
};

// The rule of platform/message_text.h, each line break the pair a static control breaks at:
//   DialogText(L"  a\r\rb") == L"  a\r\n\r\nb"      DialogText(L"ab\tc") == L"ab      c"
std::wstring DialogText(const std::wstring& text);

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message dialogs and its error box, reached through IDialogs so that tests can
// record what would be shown without blocking on a modal loop. Caption and text are UTF-8, the
// message as the program has it; a real dialog shows ShownText of it, converted once to the
// toolkit's own strings.
//
// The real ones (NativeDialogs) are modal, made for one message, centred on the screen, the text
// wrapped at half the screen's width; one "OK" button is both default and cancel.
//
// Whether Show returns before the user ends the box is the platform's: on the desktop (Qt, Win32)
// it runs a modal loop and returns once the box is closed; in the page it returns at once, the box
// still up, as the browser has no loop to run inside a handler; the null backend's returns at once.
// So the handlers may rely only on this: the message has been asked for when Show returns, and
// while the box is up no other window takes input. Show is the last thing a handler does, and
// nothing after it may need the box closed.
//
//   ShownText(TDialogKind::Information, "  哈哈\r\r数据不足") == "  哈哈\n\n数据不足"
//   ShownText(TDialogKind::Error, "'\u202Eab' is x") == "'\u2068\u202Eab\u2069' is x"
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vd::platform {

enum class TDialogKind {
  Information,  // the information icon
  Plain,        // no icon
  Error,        // the stop icon
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void Show(TDialogKind kind, std::string_view caption, std::string_view text) = 0;
};

// The text a dialog of that kind shows, by the rules of text/message_text.h: line breaks and
// tabs for every dialog, the quoted field text isolated where it must be in the error box.
std::string ShownText(TDialogKind kind, std::string_view message);

// The platform's own dialogs; each backend defines it.
std::unique_ptr<IDialogs> NativeDialogs();

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The application on Win32: the message loop, and a hidden, zero-size top-level window
// captioned with the title. It carries the program's one taskbar button, owns every form and the
// error box, and hears the system's broadcasts (a change of the regional settings). Every window
// procedure of this layer runs its body inside Guarded.
#pragma once

#include <string_view>

#include <windows.h>

#include "platform/application.h"
#include "platform/common/guard.h"
#include "platform/win32/accessibility.h"
#include "platform/win32/form.h"

namespace vd::platform {

class TWin32Application : public INativeApplication {
 public:
  TWin32Application(TApplication& application);
  ~TWin32Application() override;
  TWin32Application(const TWin32Application&) = delete;
  TWin32Application& operator=(const TWin32Application&) = delete;

  // The icon of the taskbar button and of every form, from the icon resource of that name.
  void SetIcon(std::string_view resourceName) override;
  HICON Icon(bool small) const { return small ? smallIcon_ : icon_; }
  // Windows finds a program's taskbar identity in its executable.
  void SetDesktopFileName(std::string_view) override {}
  // The hidden window's caption, so the taskbar's.
  void SetTitle(std::string_view title) override;
  void ReleaseInput() override;
  // Shows the main form in the state the program was started with (normal unless asked
  // otherwise) and runs the loop until it is closed.
  int Run(TForm* mainForm) override;

  HWND Handle() const { return handle_; }
  TWin32Form* MainForm() const;
  // The taskbar button goes to its minimised state and the forms are hidden with it.
  void Minimise();
  // Handles every message waiting, as the loop does; false once the loop was told to quit.
  bool ProcessMessages();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Dispatch(MSG& message);
  void ActivateMainForm();
  void ReadDecimalSymbol();

  TApplication& application_;
  TComApartment apartment_;  // before every window, and after
  HWND handle_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

// The one application's Win32 side.
TWin32Application& Win32Application();

}  // namespace vd::platform

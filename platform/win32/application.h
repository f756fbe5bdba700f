// SPDX-License-Identifier: GPL-3.0-or-later
// The application on Win32: the program-wide settings, the decimal symbol, the forms, the
// message loop and the error box.
//
// The application owns a hidden, zero-size top-level window captioned with the title. It
// carries the program's one taskbar button, owns every form and the error box, and hears the
// system's broadcasts (a change of the regional settings). No exception may unwind through the
// system's code: every window procedure of this layer runs its body inside Guarded, and every
// event inside RunGuarded, which hand a failure to HandleException.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "platform/win32/dialogs.h"
#include "platform/win32/form.h"

namespace vd::platform {

// Extended precision, rounding to nearest, ties to even; the faults are tested explicitly by
// the core, so nothing traps.
void SetArithmeticMode();

class TApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  static TApplication* Instance();

  // The hidden window's caption, so the taskbar's; the caption of the plain messages and the
  // error box.
  void SetTitle(std::string_view title);
  const std::wstring& Title() const { return title_; }
  // The icon of the taskbar button and of every form, from the icon resource of that name.
  void SetIcon(std::string_view resourceName);
  HICON Icon(bool small) const { return small ? smallIcon_ : icon_; }
  // Windows finds a program's taskbar identity in its executable.
  void SetDesktopFileName(std::string_view) {}

  HWND Handle() const { return handle_; }

  // Read at start-up and again whenever the system announces a change of its settings.
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

  // Returns the dialogs that were in use; tests put a recorder in.
  std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);

  void ShowMessage(std::string_view text);      // plain dialog, captioned with the title
  void ShowInformation(std::string_view text);  // information dialog, captioned "Information"
  void HandleException(const std::exception& failure);

  // Creates a form, hidden, owned by the application until it ends; the first one created
  // becomes the main form.
  template <class Form>
  Form* CreateForm() {
    auto form = std::make_unique<Form>();
    Form* created = form.get();
    forms_.push_back(std::move(form));
    return created;
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form in the state the program was started with (normal unless asked
  // otherwise) and runs the loop until it is closed.
  int Run();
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

  HWND handle_ = nullptr;
  std::wstring title_;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::string decimalSymbol_ = ".";
  std::unique_ptr<IDialogs> dialogs_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application; a form, and so every handler, runs only while it exists.
TApplication& Application();

// Runs a handler; a failure it raises is reported by the application's error box, and the
// event that ran it ends normally.
void RunGuarded(const std::function<void()>& handler);

// A window procedure's body: what it returns, or fallback after reporting a failure.
template <class Result, class Body>
Result Guarded(Result fallback, Body&& body) {
  try {
    return body();
  } catch (const std::exception& failure) {
    if (TApplication* app = TApplication::Instance()) app->HandleException(failure);
  } catch (...) {
    if (TApplication* app = TApplication::Instance()) {
      app->HandleException(std::runtime_error("Unknown failure"));
    }
  }
  return fallback;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the program-wide settings (title, icon, desktop identity), the
// decimal symbol, the forms and the loop, the dialogs, and the one place where a failure that a
// handler did not catch is reported, the error box: from its making to its end it is the guard's
// failure reporter (platform/common/guard.h). There is one from start-up to the end of the
// program; every form lives inside it. Start-up runs in this order:
//
//   vd::platform::SetArithmeticMode();                     // platform/arithmetic.h
//   vd::platform::TApplication application(argc, argv);    // reads the decimal symbol
//   application.SetTitle("电压降计算");
//   application.SetIcon("MAINICON");                       // the icon resource of that name
//   application.CreateForm<TForm1>();                      // the first form is the main form
//   return application.Run();
//
// The messages:
//   Application().ShowInformation("  哈哈\r\r数据不足");   // captioned "Information"
//   Application().ShowMessage("线路长度未知！");             // captioned with the title
//   Application().HandleException(vd::EZeroDivide());     // "Floating point division by zero."
//
// The toolkit's side is the backend's INativeApplication, made by NativeApplication().
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/arithmetic.h"
#include "platform/dialogs.h"
#include "platform/form.h"

namespace vd::platform {

class TApplication;

class INativeApplication {
 public:
  virtual ~INativeApplication() = default;
  virtual void SetIcon(std::string_view resourceName) = 0;
  virtual void SetDesktopFileName(std::string_view id) = 0;
  virtual void SetTitle(std::string_view title) = 0;
  // Cancels any mouse capture or grab, before the error box.
  virtual void ReleaseInput() = 0;
  // Shows the main form (normal unless the program was started otherwise), runs the loop.
  virtual int Run(TForm* mainForm) = 0;
};

// The toolkit's application; it reports the decimal symbol to application.SetDecimalSymbol at
// start-up and whenever the system announces a change, or, where reading it is dear, gives
// SetDecimalSymbolReader a reader that runs on the symbol's first use. Each backend defines it.
std::unique_ptr<INativeApplication> NativeApplication(TApplication& application, int& argc,
                                                      char** argv);

class TApplication {
 public:
  // Only while no other one exists.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The one application, from its construction to its end; nullptr outside it.
  static TApplication* Instance();

  // The caption of the plain messages and of the error box, and of the taskbar's button where
  // the platform has one for the application.
  void SetTitle(std::string_view title);
  const std::string& Title() const { return title_; }
  // The icon of every form, from the program's icon resource of that name.
  void SetIcon(std::string_view resourceName) { native_->SetIcon(resourceName); }
  // Ties the windows to the desktop entry of that id, where the platform has such entries.
  void SetDesktopFileName(std::string_view id) { native_->SetDesktopFileName(id); }

  const std::string& DecimalSymbol() const;
  void SetDecimalSymbol(std::string symbol);
  //   SetDecimalSymbolReader([] { return std::string(","); });   // nothing read yet
  //   DecimalSymbol() == ","                                       // read now, and kept
  void SetDecimalSymbolReader(std::function<std::string()> read);

  // Returns the dialogs that were in use; tests put a recorder in.
  std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);

  void ShowMessage(std::string_view text);      // plain dialog, captioned with the title
  void ShowInformation(std::string_view text);  // information dialog, captioned "Information"
  // Cancels any mouse capture, then shows the error box with the failure's message.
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

  // Shows the main form and runs the loop until it is closed.
  int Run() { return native_->Run(MainForm()); }

  INativeApplication& Native() const { return *native_; }

 private:
  std::string title_;
  mutable std::string decimalSymbol_ = ".";
  mutable std::function<std::string()> readDecimalSymbol_;
  std::unique_ptr<IDialogs> dialogs_;
  std::unique_ptr<INativeApplication> native_;
  std::vector<std::unique_ptr<TForm>> forms_;  // destroyed before the toolkit's application
};

// The one application; a form, and so every handler, runs only while it exists.
TApplication& Application();

}  // namespace vd::platform

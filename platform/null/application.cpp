// SPDX-License-Identifier: GPL-3.0-or-later
// The null backend's application: the decimal symbol is the user's locale's; there is no loop,
// so Run shows the main form and returns.
#include <memory>

#include "platform/application.h"
#include "platform/null/form.h"
#include "text/user_decimal_symbol.h"

namespace vd::platform {
namespace {

class TNullApplication : public INativeApplication {
 public:
  explicit TNullApplication(TApplication& application) {
    application.SetDecimalSymbol(text::UserDecimalSymbol());
  }
  void SetIcon(std::string_view) override {}
  void SetDesktopFileName(std::string_view) override {}
  void SetTitle(std::string_view) override {}
  void ReleaseInput() override {}
  int Run(TForm* mainForm) override {
    if (mainForm != nullptr) Native(*mainForm).Show();
    return 0;
  }
};

}  // namespace

std::unique_ptr<INativeApplication> NativeApplication(TApplication& application, int&, char**) {
  return std::make_unique<TNullApplication>(application);
}

}  // namespace vd::platform

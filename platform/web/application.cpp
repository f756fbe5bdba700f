// SPDX-License-Identifier: GPL-3.0-or-later
// The application in the page: its title is the document's, its icon the page's, and the loop
// is the browser's, which keeps the program alive once the main form is shown. The decimal
// symbol is the browser language's (Intl.NumberFormat), read again when the language changes.
// A page's first use of Intl loads the browser's locale data, which takes longer than all the
// rest of start-up: it is read once the page is idle, or at its first use if that comes first.
#include <memory>
#include <string>

#include <emscripten.h>
#include <emscripten/bind.h>

#include "platform/application.h"
#include "platform/common/guard.h"
#include "platform/web/dom.h"
#include "platform/web/form.h"
#include "text/decimal_symbol.h"
#include "text/utf.h"

namespace vd::platform {
namespace {

std::string BrowserDecimalSymbol() {
  const val parts = val::global("Intl")["NumberFormat"].new_().call<val>("formatToParts", 1.5);
  const int count = parts["length"].as<int>();
  for (int i = 0; i < count; ++i) {
    if (parts[i]["type"].as<std::string>() == "decimal") {
      return text::DecimalSymbolFrom(text::CodePoints(parts[i]["value"].as<std::string>()));
    }
  }
  return text::DecimalSymbolFrom(U"");
}

void ReadDecimalSymbol() {
  RunGuarded([] {
    if (TApplication* application = TApplication::Instance()) application->DecimalSymbol();
  });
}

EMSCRIPTEN_BINDINGS(vd_web_application) {
  emscripten::function("vdReadDecimalSymbol", &ReadDecimalSymbol);
}

// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_read_decimal_symbol_when_idle, (), {
  (globalThis.requestIdleCallback || setTimeout)(function() { Module["vdReadDecimalSymbol"](); });
});
// clang-format on

class TWebApplication : public INativeApplication {
 public:
  explicit TWebApplication(TApplication& application) : application_(application) {
    application_.SetDecimalSymbolReader(BrowserDecimalSymbol);
    Listen(val::global("window"), "languagechange",
           [this](val) { application_.SetDecimalSymbolReader(BrowserDecimalSymbol); });
  }

  // The page the build wrote has its title and icon already; writing them again would have the
  // browser restyle the whole page and tell its tab anew, at start-up.
  void SetIcon(std::string_view resourceName) override {
    std::string url = "url(\"icons/";
    url += resourceName;
    url += ".svg\")";
    const val root = Document()["documentElement"];
    if (root["style"].call<std::string>("getPropertyValue", std::string("--vd-icon")) != url) {
      SetStyle(root, "--vd-icon", url);
    }
  }
  // A page has no desktop entry; its manifest names it.
  void SetDesktopFileName(std::string_view) override {}
  void SetTitle(std::string_view title) override {
    if (Document()["title"].as<std::string>() != title) {
      Document().set("title", std::string(title));
    }
  }
  // Nothing in the page captures the pointer or the keyboard beyond one event.
  void ReleaseInput() override {}

  int Run(TForm* mainForm) override {
    if (mainForm != nullptr) Native(*mainForm).Show();
    // For the tests and the benchmark: from here a calculation can be made.
    val::global("performance").call<void>("mark", std::string("vd-ready"));
    Document()["documentElement"]["dataset"].set("vdReady", std::string("true"));
    vd_read_decimal_symbol_when_idle();
    emscripten_exit_with_live_runtime();
    return 0;
  }

 private:
  TApplication& application_;
};

}  // namespace

std::unique_ptr<INativeApplication> NativeApplication(TApplication& application, int&, char**) {
  return std::make_unique<TWebApplication>(application);
}

}  // namespace vd::platform

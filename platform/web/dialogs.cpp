// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of platform/dialogs.h in the page: a modal box over the whole page, the windows
// under it inert, its one "OK" focused, its caption bar with a close box. Enter, Space, Esc, a
// click on OK or on the close box end it, and the focus goes back where it was. The text wraps at
// half the page's width, inside a word where it must, and scrolls when taller than two thirds of
// the page.
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/web/dom.h"

namespace vd::platform {
namespace {

void SetWindowsInert(bool inert) {
  const val windows = Document().call<val>("querySelectorAll", std::string(".vd-window"));
  const int count = windows["length"].as<int>();
  for (int i = 0; i < count; ++i) windows[i].set("inert", inert);
}

class TWebDialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, std::string_view caption, std::string_view text) override {
    const val returnFocus = Document()["activeElement"];
    val overlay = CreateElement("div", "vd-modal");
    // Focusable, so that a click on the text or beside the box keeps Enter and Esc working.
    overlay.set("tabIndex", -1);
    val box = CreateElement("div", "vd-dialog");
    box.call<void>("setAttribute", std::string("role"),
                   std::string(kind == TDialogKind::Error ? "alertdialog" : "dialog"));
    box.call<void>("setAttribute", std::string("aria-modal"), std::string("true"));
    val title = CreateElement("span", "vd-dialog-caption");
    title.set("textContent", std::string(caption));
    title.set("id", "vd-dialog-caption-" + std::to_string(++shown_));
    box.call<void>("setAttribute", std::string("aria-labelledby"), title["id"]);
    // As on the desktop the close box is no tab stop: Tab stays on OK.
    val closeBox = CreateElement("button", "vd-dialog-close");
    closeBox.set("type", std::string("button"));
    closeBox.set("tabIndex", -1);
    closeBox.set("textContent", std::string("×"));
    closeBox.call<void>("setAttribute", std::string("aria-label"), std::string("关闭"));
    val titleBar = CreateElement("div", "vd-titlebar");
    titleBar.call<void>("append", title, closeBox);
    val body = CreateElement("div", "vd-dialog-body");
    if (kind != TDialogKind::Plain) {
      val icon = CreateElement("span", kind == TDialogKind::Error ? "vd-icon vd-icon-stop"
                                                                  : "vd-icon vd-icon-information");
      icon.call<void>("setAttribute", std::string("aria-hidden"), std::string("true"));
      body.call<void>("append", icon);
    }
    val message = CreateElement("div", "vd-message");
    message.set("textContent", ShownText(kind, text));
    message.set("id", "vd-dialog-message-" + std::to_string(shown_));
    box.call<void>("setAttribute", std::string("aria-describedby"), message["id"]);
    body.call<void>("append", message);
    val ok = CreateElement("button", "vd-dialog-ok");
    ok.set("type", std::string("button"));
    ok.set("textContent", std::string("OK"));
    val buttons = CreateElement("div", "vd-dialog-buttons");
    buttons.call<void>("append", ok);
    box.call<void>("append", titleBar, body, buttons);
    overlay.call<void>("append", box);
    Document()["body"].call<void>("append", overlay);
    SetWindowsInert(true);

    // The box's listeners, let go when it closes.
    auto listeners = std::make_shared<std::vector<int>>();
    const auto close = [overlay, returnFocus, listeners] {
      if (listeners->empty()) return;
      for (const int listener : *listeners) Forget(listener);
      listeners->clear();
      overlay.call<void>("remove");
      if (Document().call<val>("querySelector", std::string(".vd-modal")).isNull()) {
        SetWindowsInert(false);
      }
      if (!returnFocus.isNull() && !returnFocus.isUndefined()) returnFocus.call<void>("focus");
    };
    listeners->push_back(Listen(ok, "click", [close](val) { close(); }));
    listeners->push_back(Listen(closeBox, "click", [close](val) { close(); }));
    listeners->push_back(Listen(overlay, "keydown", [close, ok](val event) {
      const std::string key = StringOf(event["key"]);
      if (key == "Escape" || key == "Enter") {
        event.call<void>("preventDefault");
        close();
      } else if (key == "Tab") {
        event.call<void>("preventDefault");  // the one button keeps the focus
        ok.call<void>("focus");
      }
    }));
    ok.call<void>("focus");
  }

 private:
  int shown_ = 0;
};

}  // namespace

std::unique_ptr<IDialogs> NativeDialogs() {
  return std::make_unique<TWebDialogs>();
}

}  // namespace vd::platform

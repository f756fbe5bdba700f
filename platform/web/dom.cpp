// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/dom.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include <emscripten.h>
#include <emscripten/bind.h>

#include "platform/common/guard.h"

namespace vd::platform {
namespace {

// A function-local static, so the table exists on the first call from anywhere. Entries are only
// ever appended or emptied, never erased, so every number Listen has handed out keeps pointing at
// its own slot.
std::vector<std::function<void(val)>>& Listeners() {
  static std::vector<std::function<void(val)>> listeners;
  return listeners;
}

// Reached from JavaScript through the vdDispatch binding below. at() throws std::out_of_range for
// a number Listen never gave. An entry emptied by Forget is skipped, so an event that arrives
// after Forget does nothing.
void Dispatch(int id, val event) {
  // A copy: the listener may add others, or let itself go, while it runs.
  const std::function<void(val)> listener = Listeners().at(static_cast<std::size_t>(id));
  if (listener) RunGuarded([&] { listener(std::move(event)); });
}

// Hands the target's events to Dispatch under the listener's number, in one call from here: the
// page's start-up makes some forty of these.
// JavaScript, which clang-format would format as C++.
// clang-format off
EM_JS(void, vd_listen, (emscripten::EM_VAL target, const char* type, int id), {
  Emval.toValue(target).addEventListener(UTF8ToString(type), function(event) {
    // vdDispatch is the binding registered under EMSCRIPTEN_BINDINGS below. Each page listener
    // keeps its own id in its closure.
    Module["vdDispatch"](id, event);
  });
});
// clang-format on

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> FontStacks{{
    {"宋体", "\"宋体\", SimSun, \"AR PL UMing CN\", \"AR PL UMing\", \"Noto Serif CJK SC\", serif"},
    {"楷体_GB2312",
     "\"楷体_GB2312\", KaiTi_GB2312, KaiTi, \"AR PL UKai CN\", \"AR PL UKai\", "
     "\"Noto Serif CJK SC\", serif"},
    {"MS Sans Serif",
     "\"MS Sans Serif\", \"Microsoft Sans Serif\", \"DejaVu Sans\", \"Noto Sans\", Arial, "
     "sans-serif"},
}};

// Shared by the form and its controls through Adopting and SetAdopting.
bool adopting = false;

}  // namespace

bool Adopting() {
  return adopting;
}

void SetAdopting(bool value) {
  adopting = value;
}

EMSCRIPTEN_BINDINGS(vd_web_dom) {
  emscripten::function("vdDispatch", &Dispatch);
}

val Document() {
  return val::global("document");
}

val CreateElement(std::string_view tag, std::string_view className) {
  val element = Document().call<val>("createElement", std::string(tag));
  if (!className.empty()) element.set("className", std::string(className));
  return element;
}

void SetStyle(const val& element, std::string_view property, std::string_view value) {
  element["style"].call<void>("setProperty", std::string(property), std::string(value));
}

int Listen(const val& target, std::string_view type, std::function<void(val)> listener) {
  // The number is the table's size before the push, so numbers run 0, 1, 2… in the order Listen is
  // called. The third call returns 2.
  const int id = static_cast<int>(Listeners().size());
  Listeners().push_back(std::move(listener));
  vd_listen(target.as_handle(), std::string(type).c_str(), id);
  return id;
}

void Forget(int listener) {
  // The slot is set to empty rather than erased, so later numbers keep their slots. The page's
  // listener stays attached, but Dispatch finds nothing to run.
  Listeners().at(static_cast<std::size_t>(listener)) = nullptr;
}

std::string CssColour(TColor colour) {
  // A system colour becomes one of the page scheme's custom properties. A system colour not listed
  // here falls back to the button face.
  if (IsSystemColour(colour)) {
    switch (colour) {
      case clWindow:
        return "var(--vd-window)";
      case clWindowText:
        return "var(--vd-window-text)";
      case clCaptionText:
        return "var(--vd-caption-text)";
      case clBtnFace:
      default:
        return "var(--vd-btn-face)";
    }
  }
  // The red channel is in the low byte, then green, then blue. For 0x008000 this gives 00, 80, 00,
  // so "#008000". The buffer holds '#', six hex digits and the terminating NUL.
  char css[8];
  std::snprintf(css, sizeof css, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF),
                static_cast<unsigned>((colour >> 16) & 0xFF));
  return css;
}

std::string CssFontFamily(std::string_view face) {
  // Only an exact match of the face selects a stack. Any other face is quoted and followed by
  // sans-serif, so "X" becomes "\"X\", sans-serif".
  for (const auto& [name, stack] : FontStacks) {
    if (name == face) return std::string(stack);
  }
  return "\"" + std::string(face) + "\", sans-serif";
}

std::string StringOf(const val& value) {
  // undefined, null, numbers and objects all give "".
  return value.isString() ? value.as<std::string>() : std::string();
}

}  // namespace vd::platform

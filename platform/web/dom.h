// SPDX-License-Identifier: GPL-3.0-or-later
// The page's elements as the web backend uses them, through Emscripten's val. A listener runs
// guarded (platform/common/guard.h), so a failure it raises reaches the error box and the event
// ends normally. Texts are UTF-8 on this side, JavaScript strings on the other.
//
//   emscripten::val edit = CreateElement("input", "vd-edit");
//   Listen(edit, "input", [](emscripten::val event) { ... });
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <emscripten/val.h>

#include "platform/colours.h"

namespace vd::platform {

using emscripten::val;

val Document();
val CreateElement(std::string_view tag, std::string_view className);
void SetStyle(const val& element, std::string_view property, std::string_view value);
// Returns the listener's number, by which Forget lets it go once its element is gone.
int Listen(const val& target, std::string_view type, std::function<void(val)> listener);
void Forget(int listener);

// The build writes the window's elements into the page from the same layout (markup.js), and
// the form takes them over instead of making them: while it does, what the page already holds is
// not written again, and a text typed in the meantime stays.
bool Adopting();
void SetAdopting(bool adopting);

// A colour as CSS: "#008000" for green; a system colour by the page's own scheme.
std::string CssColour(TColor colour);
// The layout's face first, then free faces of the same role: "宋体" -> "\"宋体\", SimSun, ...".
std::string CssFontFamily(std::string_view face);

// A property that should be a string, or "" when an event lacks it (a synthetic event has no
// inputType, an autofill keydown no key).
std::string StringOf(const val& value);

}  // namespace vd::platform

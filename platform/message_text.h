// SPDX-License-Identifier: GPL-3.0-or-later
// How a failure's message is shown; the stored message stays as it is.
//
// IsolateQuoted: in a message that begins with an apostrophe, the text up to the last
// apostrophe (a field's text, as the user typed it) becomes a run of its own direction between
// U+2068 and U+2069, its own isolates balanced, so that a right-to-left mark or override in a
// field cannot reorder the sentence around it. Texts are UTF-8.
//   IsolateQuoted("'a' is b") == "'\u2068a\u2069' is b"
//   IsolateQuoted("Floating point overflow.") is unchanged
#pragma once

#include <string>
#include <string_view>

namespace vd::platform {

std::string IsolateQuoted(std::string_view message);

}  // namespace vd::platform

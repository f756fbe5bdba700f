// SPDX-License-Identifier: GPL-3.0-or-later
// How a message is shown; the stored message stays as it is. Texts are UTF-8, and every
// platform's dialogs and error box show them by these rules.
//
// ErrorBoxText: the message with "." appended when it is not empty and its last character is
// above "." in code, so "!", ")", ",", "-", " " and "." get nothing.
//   ErrorBoxText("Floating point overflow") == "Floating point overflow."
//   ErrorBoxText("数据") == "数据."          ErrorBoxText("") == ""
//
// DialogText: "\r\n", "\r" and "\n" each become one line break "\n", and a tab the spaces up to
// the next multiple of eight columns (a column is a character).
//   DialogText("  a\r\rb") == "  a\n\nb"   DialogText("ab\tc") == "ab      c"
//
// IsolateQuoted: in a message that begins with an apostrophe, the text up to the last
// apostrophe (a field's text, as the user typed it) becomes a run of its own direction between
// U+2068 and U+2069, its own isolates balanced, so that a right-to-left letter, mark or override
// in a field cannot reorder the sentence around it. A text that holds nothing that can reorder
// the line (no right-to-left letter or Arabic digit, no embedding, override or isolate) stands
// exactly as it is, so that the user sees and copies the message's own text.
//   IsolateQuoted("'\u202Ea' is b") == "'\u2068\u202Ea\u2069' is b"
//   IsolateQuoted("'abc' is b") and IsolateQuoted("Floating point overflow.") are unchanged
#pragma once

#include <string>
#include <string_view>

namespace vd::text {

std::string ErrorBoxText(std::string_view message);
std::string DialogText(std::string_view text);
std::string IsolateQuoted(std::string_view message);

}  // namespace vd::text

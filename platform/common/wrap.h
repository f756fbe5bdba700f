// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a dialog's text takes at a width, in time linear in the text: each paragraph (a line
// break ends one) is broken after a blank or beside a Chinese, Japanese or Korean character
// where the next piece would not fit, and inside a word only where the word alone is wider than
// the line, before the character that would not fit. Nothing is dropped: the lines joined with
// the paragraph breaks are the text. An isolate (U+2066 to U+2068) left open at a line's end is
// closed there and opened again on the next line, as each line is its own bidi paragraph.
// Texts are UTF-16, as the toolkits hold them; a character is measured once, by its code.
//
//   WrapLines(u"ab cd", 3 characters wide) == {u"ab ", u"cd"}
//   WrapLines(u"abcdefg", 3 characters wide) == {u"abc", u"def", u"g"}
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::platform {

// width(character) is the advance of one character, a surrogate pair counting as one.
std::vector<std::u16string> WrapLines(std::u16string_view text, int width,
                                      const std::function<int(std::u16string_view)>& advance);

}  // namespace vd::platform

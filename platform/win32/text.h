// SPDX-License-Identifier: GPL-3.0-or-later
// Texts cross the layer's boundary as UTF-8 and reach the system's wide functions as UTF-16, by
// the rules of text/utf.h (a bad byte or a lone surrogate becomes U+FFFD).
// Lengths travel with the text, so a NUL inside a text is carried whole.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace vd::platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
std::wstring WindowText(HWND window);

}  // namespace vd::platform

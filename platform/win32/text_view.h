// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only view of a text whose lines are already broken, which draws only the lines it
// shows and scrolls by whole lines: by its scroll bar, the wheel, and the arrow, page, Home and
// End keys. The system's multi-line edit lays out every line when its text is set, which takes
// a minute for 10^6 characters of right-to-left text. Its window text is the whole text, lines
// joined by "\r\n", for whoever reads it; Ctrl+C copies it all, as a message box does.
//
//   HWND view = CreateTextView(dialog, id, bounds, font, L"first line\r\nsecond line");
#pragma once

#include <string>

#include <windows.h>

namespace vd::platform {

inline constexpr wchar_t TextViewClass[] = L"VdTextView";

// The height of a line of text in the font.
int LineHeight(HFONT font);

HWND CreateTextView(HWND parent, int id, const RECT& bounds, HFONT font, std::wstring text);

}  // namespace vd::platform

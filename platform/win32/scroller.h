// SPDX-License-Identifier: GPL-3.0-or-later
// A window's client area that scrolls its child windows when it is smaller than their extent:
// scroll bars appear and go as the window is resized, and the children move by what is scrolled.
//
//   case WM_SIZE:    scroller_.Update();
//   case WM_VSCROLL: scroller_.Scroll(SB_VERT, LOWORD(wParam));
#pragma once

#include <windows.h>

namespace vd::platform {

class TScroller {
 public:
  explicit TScroller(HWND window = nullptr) : window_(window) {}

  // How far the children are scrolled: a child placed at (x, y) stands at (x, y) - Offset().
  POINT Offset() const { return scrolled_; }
  // Fits the scroll bars to the client area and the children's extent.
  void Update();
  // A scroll bar's request (SB_LINEUP, SB_THUMBTRACK, ...) on SB_HORZ or SB_VERT.
  void Scroll(int bar, WORD request);

 private:
  void ScrollTo(int x, int y);

  HWND window_;
  POINT scrolled_{};
};

}  // namespace vd::platform

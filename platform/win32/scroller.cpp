// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/scroller.h"

#include <algorithm>

namespace vd::platform {
namespace {

// Pixels moved by one line step of a scroll bar.
constexpr int ScrollLine = 16;

}  // namespace

// The extent is measured in unscrolled coordinates: each child's client-relative right and bottom
// plus the current offset. The offset is then clamped; for example, client 300 tall, extent 500
// and offset 250 give an offset of 200. When the extent fits the client area, the page exceeds the
// range and the system hides the bar.
void TScroller::Update() {
  RECT client{};
  GetClientRect(window_, &client);
  POINT extent{};
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT bounds{};
    GetWindowRect(child, &bounds);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&bounds), 2);
    extent.x = std::max(extent.x, bounds.right + scrolled_.x);
    extent.y = std::max(extent.y, bounds.bottom + scrolled_.y);
  }
  ScrollTo(std::clamp(scrolled_.x, LONG{0}, std::max(LONG{0}, extent.x - client.right)),
           std::clamp(scrolled_.y, LONG{0}, std::max(LONG{0}, extent.y - client.bottom)));
  SCROLLINFO horizontal{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        static_cast<int>(extent.x) - 1,
                        static_cast<UINT>(client.right),
                        static_cast<int>(scrolled_.x),
                        0};
  SCROLLINFO vertical{sizeof(SCROLLINFO),
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      static_cast<int>(extent.y) - 1,
                      static_cast<UINT>(client.bottom),
                      static_cast<int>(scrolled_.y),
                      0};
  SetScrollInfo(window_, SB_HORZ, &horizontal, TRUE);
  SetScrollInfo(window_, SB_VERT, &vertical, TRUE);
}

// Every request is clamped to nMax - nPage + 1, the last position at which a full page fits. For
// example, nMax 499 with page 300 gives at most 200. Thumb requests use nTrackPos, so the children
// follow the drag.
void TScroller::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= ScrollLine;
      break;
    case SB_LINEDOWN:
      position += ScrollLine;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    // Other requests, such as SB_ENDSCROLL, change nothing.
    default:
      return;
  }
  position = std::clamp(position, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
  if (bar == SB_HORZ) {
    ScrollTo(position, scrolled_.y);
  } else {
    ScrollTo(scrolled_.x, position);
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(window_, bar, &info, TRUE);
}

// The window content moves opposite to the offset: going from offset 0 to 16 moves the children up
// by 16. SW_SCROLLCHILDREN moves the child windows too, which keeps Offset() in step with where
// they stand.
void TScroller::ScrollTo(int x, int y) {
  const int dx = static_cast<int>(scrolled_.x) - x;
  const int dy = static_cast<int>(scrolled_.y) - y;
  if (dx == 0 && dy == 0) return;
  scrolled_ = {x, y};
  ScrollWindowEx(window_, dx, dy, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

}  // namespace vd::platform

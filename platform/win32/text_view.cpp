// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/text_view.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/guard.h"

namespace vd::platform {
namespace {

// The view's state belongs to its window through GWLP_USERDATA and is deleted on WM_NCDESTROY.
struct TView {
  std::wstring text;
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // start and length of each
  HFONT font = nullptr;
  // The line height is kept at least 1 so that divisions by it are always defined.
  int lineHeight = 1;
  int top = 0;  // the first line shown
};

TView& ViewOf(HWND view) {
  return *reinterpret_cast<TView*>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

// Counts the whole lines that fit, at least 1; for example, a client area 100 high with 16-pixel
// lines gives 6.
int PageLines(HWND window, const TView& view) {
  RECT client{};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom) / view.lineHeight);
}

// The range covers line indices with a page of whole lines, so the bar hides when every line fits.
void UpdateBar(HWND window, const TView& view) {
  SCROLLINFO bar{sizeof bar,
                 SIF_RANGE | SIF_PAGE | SIF_POS,
                 0,
                 static_cast<int>(view.lines.size()) - 1,
                 static_cast<UINT>(PageLines(window, view)),
                 view.top,
                 0};
  SetScrollInfo(window, SB_VERT, &bar, TRUE);
}

// The last top is the one at which the final page is full; for example, 50 lines with 6 per page
// give 44. The bar is refreshed even when top is unchanged, so a resize still refits it.
void ScrollTo(HWND window, TView& view, int top) {
  const int last = std::max(0, static_cast<int>(view.lines.size()) - PageLines(window, view));
  top = std::clamp(top, 0, last);
  if (top != view.top) {
    ScrollWindowEx(window, 0, (view.top - top) * view.lineHeight, nullptr, nullptr, nullptr,
                   nullptr, SW_INVALIDATE);
    view.top = top;
  }
  UpdateBar(window, view);
}

// Copies the whole text, CR LF pairs included, with its terminating NUL. On success the clipboard
// owns the memory; otherwise it is freed here.
void Copy(HWND window, const TView& view) {
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  const std::size_t bytes = (view.text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), view.text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

void Paint(HWND window, const TView& view) {
  PAINTSTRUCT paint{};
  // The parent is asked for the colours it gives a static control, and the view falls back to the
  // button face when the parent returns no brush.
  HDC dc = BeginPaint(window, &paint);
  // The colours of a read-only text in its dialog.
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(window)));
  FillRect(dc, &paint.rcPaint, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, view.font);
  RECT client{};
  GetClientRect(window, &client);
  const int first = view.top + static_cast<int>(paint.rcPaint.top) / view.lineHeight;
  const int end = std::min(
      static_cast<int>(view.lines.size()),
      view.top + (static_cast<int>(paint.rcPaint.bottom) + view.lineHeight - 1) / view.lineHeight);
  for (int i = first; i < end; ++i) {
    const auto [start, length] = view.lines[static_cast<std::size_t>(i)];
    // Each line is drawn in its own row after a 2-pixel margin. DT_NOPREFIX keeps '&' literal.
    RECT line{2, (i - view.top) * view.lineHeight, client.right,
              (i - view.top + 1) * view.lineHeight};
    DrawTextW(dc, view.text.data() + start, static_cast<int>(length), &line,
              DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      case WM_NCCREATE:
        // The TView pointer passed to CreateWindowExW is stored for ViewOf.
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
      case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message, so the view is freed there.
        delete &ViewOf(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
      case WM_SIZE:
        // A resize re-clamps top to the new page size and refits the bar.
        ScrollTo(window, ViewOf(window), ViewOf(window).top);
        return 0;
      case WM_ERASEBKGND:
        // Paint fills the invalid area itself, so erasing is skipped.
        return 1;
      case WM_PAINT:
        Paint(window, ViewOf(window));
        return 0;
      case WM_GETDLGCODE:
        // Arrow keys reach the view inside a dialog, while keys such as Tab stay with the dialog.
        return DLGC_WANTARROWS;
      case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
      case WM_MOUSEWHEEL: {
        TView& view = ViewOf(window);
        // Each notch of 120 moves three lines, and a negative delta, from rolling toward the user,
        // scrolls down.
        ScrollTo(window, view, view.top - GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA);
        return 0;
      }
      case WM_VSCROLL: {
        TView& view = ViewOf(window);
        const int page = PageLines(window, view);
        // Only the thumb cases use the track position, which is a full int rather than the 16 bits
        // in wParam.
        SCROLLINFO bar{sizeof bar, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &bar);
        switch (LOWORD(wParam)) {
          case SB_LINEUP:
            ScrollTo(window, view, view.top - 1);
            break;
          case SB_LINEDOWN:
            ScrollTo(window, view, view.top + 1);
            break;
          case SB_PAGEUP:
            ScrollTo(window, view, view.top - page);
            break;
          case SB_PAGEDOWN:
            ScrollTo(window, view, view.top + page);
            break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION:
            ScrollTo(window, view, bar.nTrackPos);
            break;
          case SB_TOP:
            ScrollTo(window, view, 0);
            break;
          case SB_BOTTOM:
            // Asks for a top beyond the last line, and ScrollTo clamps it to the last full page.
            ScrollTo(window, view, static_cast<int>(view.lines.size()));
            break;
          default:
            break;
        }
        return 0;
      }
      case WM_KEYDOWN: {
        // Keys become the same WM_VSCROLL requests the bar sends, so both take one path.
        const WORD requests[][2] = {{VK_UP, SB_LINEUP},    {VK_DOWN, SB_LINEDOWN},
                                    {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                    {VK_HOME, SB_TOP},     {VK_END, SB_BOTTOM}};
        for (const auto& [key, request] : requests) {
          if (wParam == key) SendMessageW(window, WM_VSCROLL, request, 0);
        }
        // GetKeyState is negative while Ctrl is held down.
        if (wParam == 'C' && GetKeyState(VK_CONTROL) < 0) Copy(window, ViewOf(window));
        return 0;
      }
      case WM_COPY:
        Copy(window, ViewOf(window));
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  });
}

}  // namespace

// The font's cell height, measured on a screen DC.
int LineHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

// The class is registered on the first call only, and every call returns null if that registration
// failed. The text is split only at CR LF pairs, so empty text gives one empty line and a trailing
// CR LF gives an empty last line. The window frees the view once it exists.
HWND CreateTextView(HWND parent, int id, const RECT& bounds, HFONT font, std::wstring text) {
  static const ATOM registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ViewProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = TextViewClass;
    return RegisterClassW(&windowClass);
  }();
  if (registered == 0) return nullptr;
  auto* view = new TView{std::move(text), {}, font};
  for (std::size_t start = 0;;) {
    const std::size_t end = view->text.find(L"\r\n", start);
    view->lines.emplace_back(start, (end == std::wstring::npos ? view->text.size() : end) - start);
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  view->lineHeight = std::max(1, LineHeight(font));
  HWND window = CreateWindowExW(
      0, TextViewClass, view->text.c_str(),
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP, bounds.left, bounds.top,
      bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), view);
  if (window == nullptr) delete view;
  return window;
}

}  // namespace vd::platform

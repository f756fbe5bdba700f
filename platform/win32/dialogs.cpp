// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/dialogs.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/scaling.h"
#include "platform/common/wrap.h"
#include "platform/win32/application.h"
#include "platform/win32/text.h"
#include "platform/win32/text_view.h"

namespace vd::platform {
namespace {

// Control id of the message, whether a static control or a text view.
constexpr int MessageId = 0xFFFF;
// The template and AdjustWindowRectEx use the same styles, so the outer size computed in Lay fits
// the client area.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD DialogExStyle = WS_EX_DLGMODALFRAME;

struct TDialogContent {
  TDialogKind kind;
  std::wstring text;
  HFONT font = nullptr;
  // A text taller than most of the screen, already wrapped: shown in a view that scrolls.
  bool scrolls = false;
};

int TallestText() {
  // Two thirds of the screen's height: 720 pixels on a 1080-pixel screen.
  return GetSystemMetrics(SM_CYSCREEN) * 2 / 3;
}

// The lines of a text at half the screen's width in the font, each line ended by "\r\n".
std::wstring Wrapped(const std::wstring& text, HFONT font, int* lineCount) {
  std::u16string units;
  units.reserve(text.size());
  for (const wchar_t unit : text) {
    // Carriage returns are dropped, so only '\n' breaks a line before wrapping.
    if (unit != L'\r') units += static_cast<char16_t>(unit);
  }
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const auto advance = [dc](std::u16string_view character) {
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(character.data()),
                          static_cast<int>(character.size()), &size);
    return static_cast<int>(size.cx);
  };
  const std::vector<std::u16string> lines =
      WrapLines(units, GetSystemMetrics(SM_CXSCREEN) / 2, advance);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  std::wstring joined;
  for (const std::u16string& line : lines) {
    // Lines are joined by "\r\n", with none after the last: three lines give "a\r\nb\r\nc".
    if (!joined.empty()) joined += L"\r\n";
    joined.append(line.begin(), line.end());
  }
  *lineCount = static_cast<int>(lines.size());
  return joined;
}

// The top-level windows of this thread that are enabled and shown, apart from one.
std::vector<HWND> EnabledWindows(HWND except) {
  struct TSearch {
    HWND except;
    std::vector<HWND> found;
  } search{except, {}};
  // Only this thread's top-level windows are enumerated; returning TRUE visits every one.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(data);
        if (window != s.except && IsWindowVisible(window) && IsWindowEnabled(window)) {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND CreateChild(HWND dialog, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                 const RECT& bounds, HFONT font) {
  // A child's id goes in the hMenu slot; the font is set without a redraw, since the window isn't
  // painted yet.
  HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, bounds.left,
                               bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                               dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Margins and the button's size in dialog units of the message font, as a message box has them.
void Lay(HWND dialog, const TDialogContent& content) {
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, content.font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE alphabet{};
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  // The alphabet's width over 26 is twice the average character width, halved rounding up: 364
  // pixels gives 364/26 = 14, then (14+1)/2 = 7. A horizontal dialog unit is a quarter of it and a
  // vertical one an eighth of tmHeight, so unitX 7 gives marginX 14, and tmHeight 16 gives marginY
  // 16 and buttonHeight 28.
  const int unitX = (alphabet.cx / 26 + 1) / 2;
  const int unitY = metrics.tmHeight;
  const int marginX = MulDiv(8, unitX, 4);
  const int marginY = MulDiv(8, unitY, 8);
  const int spacingX = MulDiv(10, unitX, 4);
  const int spacingY = MulDiv(10, unitY, 8);
  const int buttonWidth = MulDiv(50, unitX, 4);
  const int buttonHeight = MulDiv(14, unitY, 8);

  RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  if (content.scrolls) {
    // A scrolling view is half the screen wide plus room for the scroll bar, two edges and one
    // unit, and has the tallest height; otherwise DT_CALCRECT sets the wrapped text's height at
    // half the screen's width.
    text.right += GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + unitX;
    text.bottom = TallestText();
  } else {
    DrawTextW(dc, content.text.c_str(), static_cast<int>(content.text.size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);

  // Every kind but Plain has an icon: Error gets IDI_HAND, any other IDI_INFORMATION.
  const bool icon = content.kind != TDialogKind::Plain;
  const int iconSize = icon ? 32 : 0;
  const int textLeft = marginX + (icon ? iconSize + spacingX : 0);
  // The dialog is at least as wide as the button, and the body as tall as the icon or the text,
  // whichever is taller.
  const int width = std::max(textLeft + static_cast<int>(text.right), buttonWidth) + marginX;
  const int bodyHeight = std::max(iconSize, static_cast<int>(text.bottom));
  const int buttonTop = marginY + bodyHeight + spacingY;
  const int height = buttonTop + buttonHeight + marginY;

  if (icon) {
    HWND picture =
        CreateChild(dialog, L"STATIC", L"", SS_ICON, -1,
                    {marginX, marginY, marginX + iconSize, marginY + iconSize}, content.font);
    const auto image =
        LoadImageW(nullptr, content.kind == TDialogKind::Error ? IDI_HAND : IDI_INFORMATION,
                   IMAGE_ICON, iconSize, iconSize, LR_SHARED);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(image), 0);
  }
  const RECT textBounds{textLeft, marginY, textLeft + text.right, marginY + text.bottom};
  if (content.scrolls) {
    CreateTextView(dialog, MessageId, textBounds, content.font, content.text);
  } else {
    CreateChild(dialog, L"STATIC", content.text.c_str(), SS_LEFT | SS_NOPREFIX, MessageId,
                textBounds, content.font);
  }
  const int buttonLeft = (width - buttonWidth) / 2;
  HWND ok = CreateChild(dialog, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                        {buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight},
                        content.font);

  RECT outer{0, 0, width, height};
  // Turns the client size into a window size with caption and frame, and the window is centred on
  // the screen.
  AdjustWindowRectEx(&outer, DialogStyle, FALSE, DialogExStyle);
  const int outerWidth = outer.right - outer.left;
  const int outerHeight = outer.bottom - outer.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2, outerWidth, outerHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetFocus(ok);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded<INT_PTR>(FALSE, [&]() -> INT_PTR {
    switch (message) {
      case WM_INITDIALOG:
        Lay(dialog, *reinterpret_cast<const TDialogContent*>(lParam));
        // FALSE keeps the system from moving the focus off the OK button Lay chose.
        return FALSE;
      case WM_COMMAND:
        // IDCANCEL comes from Escape or the close box; both end the dialog with their id as its
        // result.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        }
        break;
      default:
        break;
    }
    return FALSE;
  });
}

// A dialog template with no controls: they are laid out when the dialog starts, in pixels of
// the message font.
std::vector<WORD> DialogTemplate(const std::wstring& caption) {
  // Position, size and control count are all zero; without DS_SETFONT the template ends after the
  // menu, class and caption words, the caption null-terminated UTF-16.
  DLGTEMPLATE head{DialogStyle, DialogExStyle, 0, 0, 0, 0, 0};
  std::vector<WORD> words(sizeof head / sizeof(WORD));
  std::copy_n(reinterpret_cast<const WORD*>(&head), words.size(), words.begin());
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  words.insert(words.end(), caption.begin(), caption.end());
  words.push_back(0);
  return words;
}

// The message dialogs are modal to the active form, or to the main form.
HWND DialogOwner() {
  const HWND active = GetActiveWindow();
  if (active != nullptr) return active;
  TWin32Form* main = Win32Application().MainForm();
  // With no active window and no main form, the hidden application window owns the dialog.
  return main != nullptr ? main->Handle() : Win32Application().Handle();
}

// Each line break the pair a static control and the message box break at.
std::wstring Shown(TDialogKind kind, std::string_view text) {
  std::wstring out;
  for (const wchar_t ch : Widen(ShownText(kind, text))) {
    // Each '\n' becomes "\r\n": "a\nb" gives "a\r\nb".
    if (ch == L'\n') out += L'\r';
    out += ch;
  }
  return out;
}

}  // namespace

void TWin32Dialogs::Show(TDialogKind kind, std::string_view captionText, std::string_view text) {
  const std::wstring caption = Widen(captionText);
  const std::wstring shown = Shown(kind, text);
  // Saved so the activation goes back where it was once the box closes.
  const HWND active = GetActiveWindow();
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The system's message font, deleted when the dialog is done.
  TDialogContent content{kind, shown, CreateFontIndirectW(&metrics.lfMessageFont)};
  int lines = 0;
  std::wstring wrapped = Wrapped(shown, content.font, &lines);
  // The system's message box neither scrolls nor lays out a long text quickly: a text taller
  // than most of the screen goes to a box of the same look that scrolls.
  if (lines * LineHeight(content.font) > TallestText()) {
    content.text = std::move(wrapped);
    content.scrolls = true;
  }
  const std::vector<WORD> form = DialogTemplate(caption);
  const auto dialog = [&](HWND owner) {
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<const DLGTEMPLATE*>(form.data()), owner, DialogProc,
                            reinterpret_cast<LPARAM>(&content));
  };
  if (kind == TDialogKind::Error) {
    // An error belongs to the hidden window and every other shown, enabled window of the thread is
    // disabled while it is up, so no form takes input; each one is enabled again afterwards.
    const HWND owner = Win32Application().Handle();
    const std::vector<HWND> disabled = EnabledWindows(owner);
    for (HWND window : disabled) EnableWindow(window, FALSE);
    if (content.scrolls) {
      dialog(owner);
    } else {
      MessageBoxW(owner, shown.c_str(), caption.c_str(), MB_ICONSTOP | MB_OK);
    }
    for (HWND window : disabled) EnableWindow(window, TRUE);
  } else {
    // Other kinds are modal to DialogOwner's window.
    dialog(DialogOwner());
  }
  DeleteObject(content.font);
  // Given back only if the window still exists.
  if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
}

std::unique_ptr<IDialogs> NativeDialogs() {
  return std::make_unique<TWin32Dialogs>();
}

}  // namespace vd::platform

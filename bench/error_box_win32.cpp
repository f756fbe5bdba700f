// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 twin of error_box.cpp: how long the error box takes for a field text of 10^4, 10^5
// and 10^6 characters of digits, of right-to-left letters and digits, and of Chinese. "box" is
// the whole of showing it, until it has been painted: the text shaped, wrapped at half the
// screen, the scrolling view filled and drawn; "lines" is the wrapping alone. Google Benchmark
// has no MinGW build here, so it times itself. Built with the Windows build (BUILD_BENCH not
// OFF); run under Wine in the tests' prefix and display:
//   . scripts/wine.sh && xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f
//   vd_wine_prefix)"'
//     export WINEPREFIX=$(vd_wine_prefix) WINEDEBUG=-all; wine "$0"; wineserver -k
//     rm -rf "$WINEPREFIX"' build-windows/bench/error_box_win32.exe
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "bench/error_box_texts.h"
#include "platform/application.h"
#include "platform/common/wrap.h"
#include "platform/dialogs.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/text.h"

namespace {

using vd::platform::TDialogKind;
using Clock = std::chrono::steady_clock;

constexpr const char* Title = "电压降计算";

// Closes the box once it is up and painted; the modal loop calls it when it has nothing else.
void CALLBACK CloseWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = FindWindowW(L"#32770", vd::platform::Widen(Title).c_str());
  if (box == nullptr || !IsWindowVisible(box)) return;
  UpdateWindow(box);
  KillTimer(nullptr, timer);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

double BoxMilliseconds(const std::string& message) {
  vd::platform::TWin32Dialogs dialogs;
  SetTimer(nullptr, 0, USER_TIMER_MINIMUM, CloseWhenShown);
  const auto start = Clock::now();
  dialogs.Show(TDialogKind::Error, Title, message);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double LinesMilliseconds(const std::string& message) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide =
      vd::platform::Widen(vd::platform::ShownText(TDialogKind::Error, message));
  const std::u16string text(wide.begin(), wide.end());
  const auto start = Clock::now();
  const std::vector<std::u16string> lines = vd::platform::WrapLines(
      text, GetSystemMetrics(SM_CXSCREEN) / 2, [dc](std::u16string_view character) {
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(character.data()),
                              static_cast<int>(character.size()), &size);
        return static_cast<int>(size.cx);
      });
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return lines.empty() ? -1 : elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  vd::platform::TApplication application(argc, argv);
  application.SetTitle(Title);
  std::printf("%-14s %10s %10s %10s\n", "text", "characters", "lines ms", "box ms");
  for (int kind = 0; kind < 3; ++kind) {
    for (const int length : {10000, 100000, 1000000}) {
      const std::string message = vd::bench::ErrorBoxMessage(kind, length);
      const double lines = LinesMilliseconds(message);
      const double box = BoxMilliseconds(message);
      std::printf("%-14s %10d %10.1f %10.1f\n", vd::bench::ErrorBoxTextKinds[kind], length, lines,
                  box);
      std::fflush(stdout);
    }
  }
  return 0;
}

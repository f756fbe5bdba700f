// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the user at the schedule program's windows, under Wine or on Windows:
//   desktop_driver.exe message 电压降批量计算      waits for the message box of that title,
//                                                prints its text, as UTF-8, and presses its
//                                                button
//   desktop_driver.exe choose 选择配电回路表 PATH   waits for the open dialog of that title,
//                                                types PATH as the file's name and opens it
//   desktop_driver.exe cancel 选择配电回路表         presses the dialog's Cancel
// Exit status 0 when it did so, 1 when no such window came within a minute.
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace {

std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The dialog of the title once it is shown, or none after a minute.
HWND AwaitDialog(const std::wstring& title) {
  for (int i = 0; i < 600; ++i) {
    const HWND dialog = FindWindowW(L"#32770", title.c_str());
    if (dialog != nullptr && IsWindowVisible(dialog)) return dialog;
    Sleep(100);
  }
  return nullptr;
}

// The box's text is its one static control that holds some; its icon, another process's, cannot
// be looked at from here.
BOOL CALLBACK ReadChild(HWND child, LPARAM found) {
  auto& message = *reinterpret_cast<std::wstring*>(found);
  wchar_t kind[16] = {};
  GetClassNameW(child, kind, 16);
  if (lstrcmpiW(kind, L"Static") != 0) return TRUE;
  if (const std::wstring text = TextOf(child); text.size() > message.size()) message = text;
  return TRUE;
}

void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 3) return 2;
  const std::wstring what = args[1];
  const HWND dialog = AwaitDialog(args[2]);
  if (dialog == nullptr) {
    std::fprintf(stderr, "no window of that title\n");
    return 1;
  }
  if (what == L"message") {
    std::wstring message;
    EnumChildWindows(dialog, ReadChild, reinterpret_cast<LPARAM>(&message));
    const std::string text = Utf8(message);
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    Press(dialog, IDOK);
    return 0;
  }
  if (what == L"cancel") {
    Press(dialog, IDCANCEL);
    return 0;
  }
  if (what == L"choose" && count == 4) {
    // The file's name is a combo box in the dialogs of Windows' Explorer style, an edit in older
    // ones.
    constexpr int NameBox = 0x47c;
    constexpr int NameEdit = 0x480;
    if (!SetDlgItemTextW(dialog, NameBox, args[3])) SetDlgItemTextW(dialog, NameEdit, args[3]);
    Press(dialog, IDOK);
    return 0;
  }
  return 2;
}

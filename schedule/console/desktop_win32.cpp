// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/desktop.h"

#include <algorithm>
#include <string>

#include "text/utf.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>

namespace vd::schedule {
namespace {

wchar_t* Wide(std::u16string& text) {
  return reinterpret_cast<wchar_t*>(text.data());
}

}  // namespace

bool NobodyReadsTheConsole() {
  // From a command prompt the console is shared with it; Explorer makes one for the program
  // alone.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) > 1) return false;
  // Sent to a file or a pipe, the output has its reader.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return out == nullptr || out == INVALID_HANDLE_VALUE || GetConsoleMode(out, &mode) != 0;
}

TChoice ChooseInput(std::vector<std::string>& args) {
  const auto option = std::find(args.begin(), args.end(), ChooseOption);
  if (option == args.end()) return TChoice::NotAsked;
  // The dialog's folders may be shell extensions, which want a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::u16string filter(u"配电回路表 (*.csv;*.xlsx)");
  filter.append(1, u'\0').append(u"*.csv;*.xlsx").append(1, u'\0');
  filter.append(u"所有文件 (*.*)").append(1, u'\0').append(u"*.*").append(2, u'\0');
  std::u16string title(u"选择配电回路表");
  std::u16string file(32768, u'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = Wide(filter);
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = Wide(file);
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = Wide(title);
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const bool chosen = GetOpenFileNameW(&dialog) != 0;
  if (SUCCEEDED(com)) CoUninitialize();
  if (!chosen) return TChoice::Cancelled;
  file.resize(file.find(u'\0'));
  *option = text::Utf8FromUtf16(file);
  return TChoice::Chosen;
}

void ShowMessage(std::string_view text, bool failure) {
  std::u16string wide = text::Utf16FromUtf8(text);
  std::u16string title = text::Utf16FromUtf8(DesktopTitle);
  MessageBoxW(nullptr, Wide(wide), Wide(title),
              MB_OK | MB_SETFOREGROUND | (failure ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace vd::schedule

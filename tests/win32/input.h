// SPDX-License-Identifier: GPL-3.0-or-later
// Real keyboard and mouse input through SendInput, as a user gives it; it is queued, so a test
// waits for its effect.
//
//   Press(VK_TAB, true);              // Shift+Tab
//   Press('X', false, VK_CONTROL);    // Ctrl+X
//   Type(L"高");                       // characters, whatever the keyboard layout
//   Click(button->Handle());          // the left button, in the middle of the window
#pragma once

#include <string_view>
#include <vector>

#include <windows.h>

namespace vd::testing {

inline INPUT Key(WORD key, bool up, bool unicode = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  if (unicode) {
    input.ki.wScan = key;
    input.ki.dwFlags = KEYEVENTF_UNICODE;
  } else {
    input.ki.wVk = key;
  }
  if (up) input.ki.dwFlags |= KEYEVENTF_KEYUP;
  return input;
}

inline void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A key, with a modifier held if one is given.
inline void Press(WORD key, bool shift = false, WORD modifier = 0) {
  if (shift) modifier = VK_SHIFT;
  std::vector<INPUT> inputs;
  if (modifier != 0) inputs.push_back(Key(modifier, false));
  inputs.push_back(Key(key, false));
  inputs.push_back(Key(key, true));
  if (modifier != 0) inputs.push_back(Key(modifier, true));
  Send(inputs);
}

inline void Type(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (const wchar_t ch : text) {
    inputs.push_back(Key(ch, false, true));
    inputs.push_back(Key(ch, true, true));
  }
  Send(inputs);
}

inline void Click(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const int x = (bounds.left + bounds.right) / 2;
  const int y = (bounds.top + bounds.bottom) / 2;
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = ::MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = ::MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  INPUT down = move;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  INPUT up = move;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  Send({move, down, up});
}

}  // namespace vd::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/text.h"

#include "text/utf.h"

namespace vd::platform {

// Widen and Narrow copy code units one to one between char16_t and wchar_t, which relies on the
// two being the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's wide texts are UTF-16");

std::wstring Widen(std::string_view utf8) {
  const std::u16string units = text::Utf16FromUtf8(utf8);
  return {units.begin(), units.end()};
}

std::string Narrow(std::wstring_view utf16) {
  return text::Utf8FromUtf16({reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()});
}

// The buffer has one extra unit for the terminating NUL that GetWindowTextW writes. It is trimmed
// to the count actually copied, so a failure, which copies 0, gives an empty text.
std::wstring WindowText(HWND window) {
  const auto length = static_cast<std::size_t>(GetWindowTextLengthW(window));
  std::wstring text(length + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace vd::platform

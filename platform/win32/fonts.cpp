// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/fonts.h"

#include "platform/win32/text.h"

namespace vd::platform {

// Only these two exact face names get GB2312_CHARSET; every other face is asked for with
// DEFAULT_CHARSET.
BYTE CharsetOf(std::string_view face) {
  return face == "宋体" || face == "楷体_GB2312" ? GB2312_CHARSET : DEFAULT_CHARSET;
}

TFonts::~TFonts() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

// The cache is keyed by face and height, so asking again for the same pair returns the same
// handle. TFonts keeps ownership of every handle and deletes it in its destructor, so callers must
// not delete one.
HFONT TFonts::Get(std::string_view face, int height) {
  std::pair<std::string, int> key{std::string(face), height};
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  const std::wstring name = Widen(face);
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, CharsetOf(face),
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, name.c_str());
  fonts_.emplace(std::move(key), font);
  return font;
}

SIZE TextExtent(HFONT font, std::wstring_view text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // cy is replaced by the font's full cell height, so the height does not depend on which
  // characters the text holds.
  size.cy = metrics.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts by face name and character set, as the layout names them. The two Chinese faces are
// asked for with the GB2312 character set, so the font mapper picks a face that has the glyphs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

namespace vd::platform {

BYTE CharsetOf(std::string_view face);

// The fonts of one window, made once for each face and height and deleted with the window.
class TFonts {
 public:
  TFonts() = default;
  ~TFonts();
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;

  HFONT Get(std::string_view face, int height);

 private:
  std::map<std::pair<std::string, int>, HFONT> fonts_;
};

// The height and width of a text in a font, as a label or the scaling rule measures it.
SIZE TextExtent(HFONT font, std::wstring_view text);

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling a layout made at 96 pixels per inch, with a text height of 13 for the window's font,
// to another screen resolution:
//   1. the window font's height becomes MulDiv(-11, dpi, 96);
//   2. M is the height of "0" in that font; at 96 dpi, or when M is 13, nothing changes;
//   3. otherwise every edge is scaled by M / 13, rounded to nearest, and every font's size in
//      points: a pixel height is taken in whole points at the screen's resolution, scaled, and
//      turned back into pixels there.
// The window itself is never scaled. Qt reports the logical resolution that is left after its
// own device-pixel-ratio scaling, so passing QScreen::logicalDotsPerInchY() never scales twice.
//
//   LayoutScale(96, anything) is the identity
//   LayoutScale(120, h) with h(-14) == 16 scales 80 -> 98, and a font of -16 pixels (10 points
//   at 120 dpi) to 12 points, -20 pixels
#pragma once

#include <functional>

#include "platform/layout.h"

namespace vd::platform {

inline constexpr int DesignDpi = 96;
inline constexpr int DesignFontHeight = -11;
inline constexpr int DesignTextHeight = 13;

// Windows' MulDiv, for a c other than 0: a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c);

struct TScale {
  int m = 1;
  int d = 1;
  int dpi = DesignDpi;
  bool Identity() const { return m == d; }
  int operator()(int value) const { return MulDiv(value, m, d); }
  bool operator==(const TScale&) const = default;
};

// textHeight(pixelHeight) measures "0" in the window's font at that (negative) height.
TScale LayoutScale(int screenDpi, const std::function<int(int fontHeight)>& textHeight);

// Edges scale, so a width is the scaled right edge less the scaled left one. A control whose
// height follows its font keeps its height.
TBounds ScaleBounds(const TBounds& bounds, const TScale& scale, bool heightFollowsFont);

int ScaleFontHeight(int height, const TScale& scale);

// Where a control stands at this scale, and its font's height. A control whose height follows
// its font (an edit, a combo box) keeps its border: its stored height changes by as much as the
// text height of its font, which textHeight measures at a pixel height.
//   at 144 dpi with M == 20, an edit {152, 120, 58, 24} in a -13 font whose text height goes
//   from 16 to 30 stands at {234, 185, 89, 38} in a -22 font
struct TPlacement {
  TBounds bounds;
  int fontHeight = 0;
};
TPlacement PlaceScaled(const TBounds& bounds, int fontHeight, const TScale& scale,
                       bool heightFollowsFont,
                       const std::function<int(int fontHeight)>& textHeight);

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/scaling.h"

#include <cstdint>
#include <cstdlib>

#include "core/contract.h"

namespace vd::platform {

// The product is formed in 64 bits, so a * b cannot overflow. Adding half of |c| before dividing
// the magnitudes rounds halves away from zero, and the sign is applied afterwards. MulDiv(-11,
// 120, 96): 1320 + 48 = 1368, / 96 = 14, negative, so -14.
int MulDiv(int a, int b, int c) {
  VD_EXPECTS(c != 0);
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = std::abs(static_cast<std::int64_t>(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude =
      (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(c));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

TScale LayoutScale(int screenDpi, const std::function<int(int fontHeight)>& textHeight) {
  // At 96 dpi nothing is measured. At 120 dpi with textHeight(-14) == 16, the scale is {16, 13,
  // 120}.
  if (screenDpi == DesignDpi) return {};
  const int m = textHeight(MulDiv(DesignFontHeight, screenDpi, DesignDpi));
  if (m == DesignTextHeight) return {};
  return {m, DesignTextHeight, screenDpi};
}

TBounds ScaleBounds(const TBounds& bounds, const TScale& scale, bool heightFollowsFont) {
  if (scale.Identity()) return bounds;
  const int left = scale(bounds.left);
  const int top = scale(bounds.top);
  // Because the right edge is scaled rather than the width, controls that abut still abut after
  // rounding.
  return {left, top, scale(bounds.left + bounds.width) - left,
          heightFollowsFont ? bounds.height : scale(bounds.top + bounds.height) - top};
}

int ScaleFontHeight(int height, const TScale& scale) {
  if (scale.Identity()) return height;
  constexpr int PointsPerInch = 72;
  // -16 pixels at 120 dpi: MulDiv(16, 72, 120) = 10 points, scaled by 16/13 to 12, then
  // -MulDiv(12, 120, 72) = -20 pixels.
  const int points = MulDiv(-height, PointsPerInch, scale.dpi);
  return -MulDiv(scale(points), scale.dpi, PointsPerInch);
}

TPlacement PlaceScaled(const TBounds& bounds, int fontHeight, const TScale& scale,
                       bool heightFollowsFont,
                       const std::function<int(int fontHeight)>& textHeight) {
  TPlacement placed{ScaleBounds(bounds, scale, heightFollowsFont),
                    ScaleFontHeight(fontHeight, scale)};
  if (heightFollowsFont && !scale.Identity()) {
    // The border is kept: the height grows by the text height gained, 24 + 30 - 16 = 38 in the 144
    // dpi example.
    placed.bounds.height += textHeight(placed.fontHeight) - textHeight(fontHeight);
  }
  return placed;
}

}  // namespace vd::platform

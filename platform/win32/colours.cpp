// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/colours.h"

namespace vd::platform {

COLORREF ToColorRef(TColor colour) {
  // Any other colour is passed on unchanged as a COLORREF.
  return IsSystemColour(colour) ? GetSysColor(SystemColourIndex(colour)) : colour;
}

TBrush::TBrush(TColor colour) : colour_(colour) {
  if (!IsSystemColour(colour)) own_ = CreateSolidBrush(colour);
}

TBrush::~TBrush() {
  // Only a brush made here is deleted; the brushes from GetSysColorBrush belong to the system.
  if (own_ != nullptr) DeleteObject(own_);
}

HBRUSH TBrush::Get() const {
  return own_ != nullptr ? own_ : GetSysColorBrush(SystemColourIndex(colour_));
}

}  // namespace vd::platform

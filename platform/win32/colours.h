// SPDX-License-Identifier: GPL-3.0-or-later
// Layout colours as the system paints them. A system colour is looked up when it is used, so
// the window follows a change of the user's scheme.
#pragma once

#include <windows.h>

#include "platform/colours.h"

namespace vd::platform {

COLORREF ToColorRef(TColor colour);

// A brush of one layout colour: the system's own brush for a system colour, else one made once.
class TBrush {
 public:
  explicit TBrush(TColor colour);
  ~TBrush();
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;

  HBRUSH Get() const;
  TColor Colour() const { return colour_; }

 private:
  TColor colour_;
  HBRUSH own_ = nullptr;
};

}  // namespace vd::platform

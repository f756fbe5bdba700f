// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/extended_precision.h"

namespace vd {

TExtendedPrecision::TExtendedPrecision() {
  std::fegetenv(&saved_);
  std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
  // Precision control is not part of <cfenv>; the control word 0x037F is the x87 default.
  const unsigned short extended = 0x037F;
  __asm__ volatile("fldcw %0" : : "m"(extended));
#endif
}

TExtendedPrecision::~TExtendedPrecision() {
  std::fesetenv(&saved_);
}

}  // namespace vd

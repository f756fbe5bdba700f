// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/extended_precision.h"

namespace vd {

#if defined(__i386__) || defined(__x86_64__)
// Only the x87 unit computes in long double, so its environment alone is saved and put back;
// <cfenv>'s whole-environment calls would also save and load the SSE state, and cost most of a
// calculation.
TExtendedPrecision::TExtendedPrecision() {
  __asm__ volatile("fnstenv %0" : "=m"(saved_));
  // 64-bit significand, rounding to nearest, every fault masked: the x87 default.
  const unsigned short extended = 0x037F;
  __asm__ volatile("fldcw %0" : : "m"(extended));
}

TExtendedPrecision::~TExtendedPrecision() {
  __asm__ volatile("fldenv %0" : : "m"(saved_));
}
#else
TExtendedPrecision::TExtendedPrecision() {
  std::fegetenv(&saved_);
  std::fesetround(FE_TONEAREST);
}

TExtendedPrecision::~TExtendedPrecision() {
  std::fesetenv(&saved_);
}
#endif

}  // namespace vd

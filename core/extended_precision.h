// SPDX-License-Identifier: GPL-3.0-or-later
// The x87 unit's mode for one calculation: 64-bit significand, rounding to nearest, every fault
// masked (the core tests its faults itself). Whatever the process had is put back afterwards,
// flags included, so that neither a system default of 53 bits (Windows) nor a library that
// changed the control word can change a result.
//
//   {
//     const TExtendedPrecision mode;
//     long double s = ...;   // evaluated with the full 64-bit significand
//   }                        // the caller's control word and flags are back
#pragma once

#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

namespace vd {

class TExtendedPrecision {
 public:
  TExtendedPrecision();
  ~TExtendedPrecision();
  TExtendedPrecision(const TExtendedPrecision&) = delete;
  TExtendedPrecision& operator=(const TExtendedPrecision&) = delete;

 private:
#if defined(__i386__) || defined(__x86_64__)
  // The unit's own environment (control, status and tag words and the last operation): what
  // fnstenv writes, 28 bytes in 32-bit protected mode.
  unsigned char saved_[28];
#else
  std::fenv_t saved_;
#endif
};

}  // namespace vd

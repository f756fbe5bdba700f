// SPDX-License-Identifier: GPL-3.0-or-later
// TExtended, the type of the calculation's intermediates and of a decimal text's value: the x87
// double-extended format, 64-bit significand, on every processor.
// - Where long double is that format (x86 and x86-64 with GCC, Clang and MinGW-w64), TExtended is
//   long double and the x87 unit computes, under TExtendedPrecision.
// - Elsewhere, or when built with VD_SOFT_EXTENDED=1 (CMake: -DVD_SOFT_EXTENDED=ON), it is
//   TSoftExtended, which gives the same bits.
//
//   const TExtended one = ExtendedFromBits({false, 0x3FFF, 0x8000000000000000});
//   ExtendedBitsOf(one).exponent == 0x3FFF
//   RoundToSingle(one) == 1.0f
#pragma once

#include <cfloat>
#include <cmath>

#include "core/failures.h"
#include "core/soft_extended.h"

#if LDBL_MANT_DIG == 64
#define VD_X87_LONG_DOUBLE 1
#endif

#ifndef VD_SOFT_EXTENDED
#ifdef VD_X87_LONG_DOUBLE
#define VD_SOFT_EXTENDED 0
#else
#define VD_SOFT_EXTENDED 1
#endif
#endif

#if !VD_SOFT_EXTENDED && !defined(VD_X87_LONG_DOUBLE)
#error \
    "long double is not the x87 double-extended format here: build with VD_SOFT_EXTENDED AUTO or ON"
#endif

namespace vd {

// The x87 memory layout, little-endian: the significand's 8 bytes, then sign and exponent.
TExtendedBits ExtendedBitsFromBytes(const unsigned char* bytes);

#ifdef VD_X87_LONG_DOUBLE
long double X87FromBits(TExtendedBits bits);
TExtendedBits X87Bits(long double value);

inline long double Sqrt(long double value) {
  return std::sqrt(value);
}

// As RoundToSingle(TSoftExtended), by the unit's own conversion. Inline, since a long double
// passed to a call goes through memory, which costs a calculation more than the rounding.
inline float RoundToSingle(long double value) {
  // (2 - 2^-24) * 2^127: from here on the nearest single would be infinity.
  constexpr long double OverflowThreshold = 0x1.ffffffp+127L;
  if (std::fabs(value) >= OverflowThreshold) throw EOverflow();
  return static_cast<float>(value);
}
#endif

#if VD_SOFT_EXTENDED
using TExtended = TSoftExtended;

inline TExtended ExtendedFromBits(TExtendedBits bits) {
  return TSoftExtended::FromBits(bits);
}

inline TExtendedBits ExtendedBitsOf(TExtended value) {
  return value.Bits();
}
#else
using TExtended = long double;

inline TExtended ExtendedFromBits(TExtendedBits bits) {
  return X87FromBits(bits);
}

inline TExtendedBits ExtendedBitsOf(TExtended value) {
  return X87Bits(value);
}
#endif

}  // namespace vd

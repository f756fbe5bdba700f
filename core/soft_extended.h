// SPDX-License-Identifier: GPL-3.0-or-later
// The x87 unit's double-extended format (sign, 15-bit exponent, 64-bit significand with its
// leading bit explicit, denormals down to 2^-16445) computed in integers, bit for bit as the x87
// unit computes it with a 64-bit precision control and rounding to nearest, ties to even.
//
// Where the x87 unit would set a NaN or an infinity, the operation throws instead: EInvalidOp
// for 0/0 and the square root of a number below zero, EZeroDivide for x/0, EOverflow for a
// result beyond the largest finite value. Nothing else is ever produced, so every value is
// finite and canonically encoded.
//
//   TSoftExtended s = TSoftExtended(0.44f) * TSoftExtended(0.44f);  // rounded once, as fmul does
//   s = Sqrt(TSoftExtended(1) - s);
//   float f = RoundToSingle(s);   // EOverflow from (2 - 2^-24) * 2^127 on
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "core/uint128.h"

namespace vd {

// value = significand * 2^(max(exponent, 1) - 16383 - 63), with the sign apart.
struct TExtendedBits {
  bool negative = false;
  std::uint16_t exponent = 0;     // biased; 0 for zero and the denormals
  std::uint64_t significand = 0;  // its top bit is set exactly when exponent != 0
  friend bool operator==(const TExtendedBits&, const TExtendedBits&) = default;
};

inline constexpr int ExtendedBias = 16383;
inline constexpr std::uint16_t ExtendedMaxExponent = 0x7FFE;  // 0x7FFF is infinity and NaN

// A finite value that is not an unnormal, a pseudo-denormal or a pattern the unit rejects.
constexpr bool IsCanonical(TExtendedBits bits) {
  if (bits.exponent > ExtendedMaxExponent) return false;
  return (bits.exponent != 0) == ((bits.significand >> 63) != 0);
}

// significand * 2^exponent, plus, when sticky, a little more (strictly less than one unit of the
// significand's last bit, and no rounding boundary in between), rounded once to the format:
// denormal or zero below its normal range, std::nullopt (overflow) beyond it.
std::optional<TExtendedBits> RoundToExtended(bool negative, TUint128 significand, int exponent,
                                             bool sticky);

class TSoftExtended {
 public:
  constexpr TSoftExtended() = default;  // +0
  // Exact. A single that is an infinity or a NaN throws EInvalidOp.
  explicit TSoftExtended(float value);
  explicit TSoftExtended(std::int32_t value);
  static constexpr TSoftExtended FromBits(TExtendedBits bits) {
    TSoftExtended x;
    x.bits_ = bits;
    return x;
  }
  constexpr TExtendedBits Bits() const { return bits_; }

  friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b);
  // -0 == +0, as on the unit.
  friend bool operator==(TSoftExtended a, TSoftExtended b);
  friend std::weak_ordering operator<=>(TSoftExtended a, TSoftExtended b);

 private:
  TExtendedBits bits_;
};

// Sqrt(-0) is -0; below zero it throws EInvalidOp.
TSoftExtended Sqrt(TSoftExtended value);

// Nearest single, ties to even; a magnitude of (2 - 2^-24) * 2^127 or more throws EOverflow, one
// below the smallest normal single becomes a denormal or a zero of the same sign.
float RoundToSingle(TSoftExtended value);

}  // namespace vd

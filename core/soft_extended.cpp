// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/soft_extended.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "core/bit_cast.h"
#include "core/failures.h"

namespace vd {
namespace {

// The value significand * 2^exponent; the significand has its top bit set unless it is zero.
struct TUnpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

TUnpacked Unpack(TExtendedBits bits) {
  if (bits.significand == 0) return {bits.negative, 0, 0};
  const int shift = std::countl_zero(bits.significand);
  const int exponent = std::max<int>(bits.exponent, 1) - ExtendedBias - 63;
  return {bits.negative, exponent - shift, bits.significand << shift};
}

// The value rounded to `digits` bits, but with no bit below 2^lowest: m * 2^lsb, where m has
// exactly `digits` bits unless the value lies below 2^(lowest + digits - 1).
struct TRounded {
  std::uint64_t m;
  int lsb;
};

TRounded RoundBinary(TUint128 significand, int exponent, bool sticky, int digits, int lowest) {
  const int top = exponent + BitLength(significand) - 1;
  int lsb = std::max(top - (digits - 1), lowest);
  const int shift = lsb - exponent;
  if (shift <= 0) return {ShiftLeft(significand, -shift).lo, lsb};
  std::uint64_t m = ShiftRight(significand, shift).lo;
  const bool half = BitSet(significand, shift - 1);
  const bool below = sticky || LowBitsSet(significand, shift - 1);
  if (half && (below || (m & 1) != 0)) {
    ++m;
    if (m == (std::uint64_t{1} << (digits - 1) << 1)) {  // 0 after a wrap when digits is 64
      m = std::uint64_t{1} << (digits - 1);              // carried out of the significand
      ++lsb;
    }
  }
  return {m, lsb};
}

TSoftExtended Rounded(bool negative, TUint128 significand, int exponent, bool sticky) {
  const std::optional<TExtendedBits> bits =
      RoundToExtended(negative, significand, exponent, sticky);
  if (!bits) throw EOverflow();
  return TSoftExtended::FromBits(*bits);
}

bool IsZero(TSoftExtended x) {
  return x.Bits().significand == 0;
}

TSoftExtended Zero(bool negative) {
  return TSoftExtended::FromBits({negative, 0, 0});
}

TSoftExtended Negated(TSoftExtended x) {
  TExtendedBits bits = x.Bits();
  bits.negative = !bits.negative;
  return TSoftExtended::FromBits(bits);
}

}  // namespace

std::optional<TExtendedBits> RoundToExtended(bool negative, TUint128 significand, int exponent,
                                             bool sticky) {
  if (IsZero(significand)) return TExtendedBits{negative, 0, 0};
  constexpr int lowest = 1 - ExtendedBias - 63;  // the last bit of the denormals
  const TRounded r = RoundBinary(significand, exponent, sticky, 64, lowest);
  if ((r.m >> 63) == 0) return TExtendedBits{negative, 0, r.m};  // denormal or zero
  const int biased = r.lsb + 63 + ExtendedBias;
  if (biased > ExtendedMaxExponent) return std::nullopt;
  return TExtendedBits{negative, static_cast<std::uint16_t>(biased), r.m};
}

TSoftExtended::TSoftExtended(float value) {
  const std::uint32_t bits = BitCast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) throw EInvalidOp();
  const std::uint64_t significand = biased != 0 ? (fraction | 0x800000) : fraction;
  bits_ = *RoundToExtended(negative, {0, significand}, std::max(biased, 1) - 150, false);
}

TSoftExtended::TSoftExtended(std::int32_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
               : static_cast<std::uint64_t>(value);
  bits_ = *RoundToExtended(negative, {0, magnitude}, 0, false);
}

TSoftExtended operator+(TSoftExtended a, TSoftExtended b) {
  if (IsZero(a) && IsZero(b)) return Zero(a.bits_.negative && b.bits_.negative);
  if (IsZero(b)) return a;
  if (IsZero(a)) return b;
  TUnpacked x = Unpack(a.bits_);
  TUnpacked y = Unpack(b.bits_);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);
  }
  // Both at 2^63 times their significand, so that a sum cannot leave 128 bits; what falls off
  // the smaller one is kept only as a sticky flag.
  const TUint128 larger{x.significand >> 1, x.significand << 63};
  const TUint128 wide{y.significand >> 1, y.significand << 63};
  const int distance = x.exponent - y.exponent;
  const bool sticky = LowBitsSet(wide, distance);
  const TUint128 smaller = ShiftRight(wide, distance);
  TUint128 result;
  if (x.negative == y.negative) {
    result = Add(larger, smaller);
  } else {
    result = Sub(larger, smaller);
    if (sticky) result = Sub(result, {0, 1});  // the true difference lies below, not above
    if (IsZero(result)) return Zero(false);
  }
  return Rounded(x.negative, result, x.exponent - 63, sticky);
}

TSoftExtended operator-(TSoftExtended a, TSoftExtended b) {
  return a + Negated(b);
}

TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
  const bool negative = a.bits_.negative != b.bits_.negative;
  if (IsZero(a) || IsZero(b)) return Zero(negative);
  const TUnpacked x = Unpack(a.bits_);
  const TUnpacked y = Unpack(b.bits_);
  return Rounded(negative, Mul64(x.significand, y.significand), x.exponent + y.exponent, false);
}

TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
  const bool negative = a.bits_.negative != b.bits_.negative;
  if (IsZero(b)) {
    if (IsZero(a)) throw EInvalidOp();
    throw EZeroDivide();
  }
  if (IsZero(a)) return Zero(negative);
  const TUnpacked x = Unpack(a.bits_);
  const TUnpacked y = Unpack(b.bits_);
  // floor(x * 2^127 / y) in two steps of 64 bits: 127 or 128 bits, the rest as a sticky flag.
  std::uint64_t rest = 0;
  const std::uint64_t high =
      Div128By64({x.significand >> 1, x.significand << 63}, y.significand, rest);
  const std::uint64_t low = Div128By64({rest, 0}, y.significand, rest);
  return Rounded(negative, {high, low}, x.exponent - y.exponent - 127, rest != 0);
}

bool operator==(TSoftExtended a, TSoftExtended b) {
  return (IsZero(a) && IsZero(b)) || a.bits_ == b.bits_;
}

std::weak_ordering operator<=>(TSoftExtended a, TSoftExtended b) {
  const auto signOf = [](TSoftExtended x) { return IsZero(x) ? 0 : x.bits_.negative ? -1 : 1; };
  const int sign = signOf(a);
  if (sign != signOf(b)) return sign <=> signOf(b);
  const TUint128 magnitudeA{a.bits_.exponent, a.bits_.significand};
  const TUint128 magnitudeB{b.bits_.exponent, b.bits_.significand};
  if (sign == 0 || magnitudeA == magnitudeB) return std::weak_ordering::equivalent;
  return (magnitudeA < magnitudeB) == (sign > 0) ? std::weak_ordering::less
                                                 : std::weak_ordering::greater;
}

TSoftExtended Sqrt(TSoftExtended value) {
  if (IsZero(value)) return value;
  if (value.Bits().negative) throw EInvalidOp();
  const TUnpacked x = Unpack(value.Bits());
  // radicand = significand * 2^shift, with an even exponent left over: 127 or 128 bits.
  const int shift = ((x.exponent - 64) % 2 == 0) ? 64 : 63;
  const TUint128 radicand = ShiftLeft({0, x.significand}, shift);
  // Two bits of the root per pair of radicand bits; two more pairs of zeros give the 66 bits
  // that a rounding with a sticky flag needs.
  TUint128 remainder, root;
  for (int pair = 63; pair >= -2; --pair) {
    const std::uint64_t next = pair >= 0 ? ShiftRight(radicand, 2 * pair).lo & 3 : 0;
    remainder = Add(ShiftLeft(remainder, 2), {0, next});
    const TUint128 trial = Add(ShiftLeft(root, 2), {0, 1});
    root = ShiftLeft(root, 1);
    if (remainder >= trial) {
      remainder = Sub(remainder, trial);
      root = Add(root, {0, 1});
    }
  }
  return Rounded(false, root, (x.exponent - shift) / 2 - 2, !IsZero(remainder));
}

float RoundToSingle(TSoftExtended value) {
  const TExtendedBits bits = value.Bits();
  const std::uint32_t sign = bits.negative ? 0x80000000u : 0;
  if (bits.significand == 0) return BitCast<float>(sign);
  const TUnpacked x = Unpack(bits);
  const TRounded r = RoundBinary({0, x.significand}, x.exponent, false, 24, -149);
  std::uint32_t pattern = static_cast<std::uint32_t>(r.m);
  if ((r.m >> 23) != 0) {
    const int biased = r.lsb + 23 + 127;
    if (biased >= 0xFF) throw EOverflow();
    pattern = (static_cast<std::uint32_t>(biased) << 23) | (pattern & 0x7FFFFF);
  }
  return BitCast<float>(sign | pattern);
}

}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
// A 128-bit unsigned integer as two 64-bit halves, for the software extended arithmetic and the
// decimal reader. The compiler's unsigned __int128 does the multiplication and division where it
// exists; elsewhere (or with VD_PORTABLE_UINT128, to test that code) plain 64-bit code does.
//
//   const TUint128 p = Mul64(~0ull, ~0ull);        // {.hi = ~0ull - 1, .lo = 1}
//   std::uint64_t rest; Div128By64({1, 0}, 3, rest) == 0x5555555555555555, rest == 1
#pragma once

#include <bit>
#include <cstdint>

#include "core/contract.h"

#if defined(__SIZEOF_INT128__) && !defined(VD_PORTABLE_UINT128)
#define VD_HAS_INT128 1
#endif

namespace vd {

struct TUint128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  friend bool operator==(const TUint128&, const TUint128&) = default;
  friend bool operator<(const TUint128& a, const TUint128& b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
  friend bool operator>=(const TUint128& a, const TUint128& b) { return !(a < b); }
};

inline bool IsZero(TUint128 x) {
  return (x.hi | x.lo) == 0;
}

inline TUint128 Add(TUint128 a, TUint128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

inline TUint128 Sub(TUint128 a, TUint128 b) {
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

// Shifts by 128 or more give 0.
inline TUint128 ShiftLeft(TUint128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return {};
  if (n >= 64) return {x.lo << (n - 64), 0};
  return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

inline TUint128 ShiftRight(TUint128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return {};
  if (n >= 64) return {0, x.hi >> (n - 64)};
  return {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
}

// Whether any of the n lowest bits is set.
inline bool LowBitsSet(TUint128 x, int n) {
  if (n <= 0) return false;
  if (n >= 128) return !IsZero(x);
  if (n == 64) return x.lo != 0;
  if (n > 64) return x.lo != 0 || (x.hi << (128 - n)) != 0;
  return (x.lo << (64 - n)) != 0;
}

inline bool BitSet(TUint128 x, int n) {
  if (n < 0 || n >= 128) return false;
  return n >= 64 ? ((x.hi >> (n - 64)) & 1) != 0 : ((x.lo >> n) & 1) != 0;
}

inline int BitLength(TUint128 x) {
  return x.hi != 0 ? 128 - std::countl_zero(x.hi) : 64 - std::countl_zero(x.lo);
}

inline TUint128 Mul64(std::uint64_t a, std::uint64_t b) {
#ifdef VD_HAS_INT128
  __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t aLo = a & 0xFFFFFFFF, aHi = a >> 32, bLo = b & 0xFFFFFFFF, bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFF)};
#endif
}

// The quotient of n by d, which must fit 64 bits (n.hi < d), and the remainder.
inline std::uint64_t Div128By64(TUint128 n, std::uint64_t d, std::uint64_t& remainder) {
  VD_EXPECTS(n.hi < d);
#ifdef VD_HAS_INT128
  __extension__ const unsigned __int128 wide = (static_cast<unsigned __int128>(n.hi) << 64) | n.lo;
  remainder = static_cast<std::uint64_t>(wide % d);
  return static_cast<std::uint64_t>(wide / d);
#else
  std::uint64_t r = n.hi, q = 0;
  for (int i = 63; i >= 0; --i) {
    const bool carry = (r >> 63) != 0;
    r = (r << 1) | ((n.lo >> i) & 1);
    if (carry || r >= d) {
      r -= d;
      q |= std::uint64_t{1} << i;
    }
  }
  remainder = r;
  return q;
#endif
}

}  // namespace vd

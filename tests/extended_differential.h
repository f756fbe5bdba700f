// SPDX-License-Identifier: GPL-3.0-or-later
// One operation of the extended arithmetic run in TSoftExtended and, where long double is the x87
// format, on the x87 unit itself, with what each gave as a comparable outcome; and operands
// chosen to hit the cases where a rounding goes wrong. Shared by the tests, the long run in
// bench/ and the fuzz target.
//
//   std::mt19937_64 random(1);
//   const TOperands in = HardOperands(TOp::Add, random);
//   Software(TOp::Add, in) == Hardware(TOp::Add, in)   // under a TExtendedPrecision
#pragma once

#include <algorithm>
#include <array>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "core/bit_cast.h"
#include "core/extended.h"
#include "core/failures.h"

namespace vd::differential {

enum class TOp { Add, Sub, Mul, Div, Sqrt, FromSingle, FromInt, ToSingle, Less, Equal };
inline constexpr std::array<TOp, 10> Ops{TOp::Add,  TOp::Sub,        TOp::Mul,     TOp::Div,
                                         TOp::Sqrt, TOp::FromSingle, TOp::FromInt, TOp::ToSingle,
                                         TOp::Less, TOp::Equal};

inline const char* Name(TOp op) {
  constexpr const char* names[] = {"add",         "sub",        "mul",       "div",  "sqrt",
                                   "from single", "from int32", "to single", "less", "equal"};
  return names[static_cast<int>(op)];
}

struct TOperands {
  TExtendedBits a, b;
  float single = 0;
  std::int32_t integer = 0;
};

// What an operation gave. Only the member that the kind names is set.
struct TOutcome {
  enum class TKind { Extended, Single, Truth, InvalidOp, ZeroDivide, Overflow };
  TKind kind = TKind::Extended;
  TExtendedBits value;
  std::uint32_t single = 0;
  bool truth = false;
  friend bool operator==(const TOutcome&, const TOutcome&) = default;
};

inline TOutcome OfValue(TExtendedBits bits) {
  return {TOutcome::TKind::Extended, bits, 0, false};
}

inline TOutcome OfSingle(float value) {
  return {TOutcome::TKind::Single, {}, BitCast<std::uint32_t>(value), false};
}

inline TOutcome OfTruth(bool truth) {
  return {TOutcome::TKind::Truth, {}, 0, truth};
}

inline TOutcome OfFailure(TOutcome::TKind kind) {
  return {kind, {}, 0, false};
}

inline TOutcome Software(TOp op, const TOperands& in) {
  const TSoftExtended a = TSoftExtended::FromBits(in.a), b = TSoftExtended::FromBits(in.b);
  try {
    switch (op) {
      case TOp::Add:
        return OfValue((a + b).Bits());
      case TOp::Sub:
        return OfValue((a - b).Bits());
      case TOp::Mul:
        return OfValue((a * b).Bits());
      case TOp::Div:
        return OfValue((a / b).Bits());
      case TOp::Sqrt:
        return OfValue(Sqrt(a).Bits());
      case TOp::FromSingle:
        return OfValue(TSoftExtended(in.single).Bits());
      case TOp::FromInt:
        return OfValue(TSoftExtended(in.integer).Bits());
      case TOp::ToSingle:
        return OfSingle(RoundToSingle(a));
      case TOp::Less:
        return OfTruth(a < b);
      case TOp::Equal:
        return OfTruth(a == b);
    }
  } catch (const EInvalidOp&) {
    return OfFailure(TOutcome::TKind::InvalidOp);
  } catch (const EZeroDivide&) {
    return OfFailure(TOutcome::TKind::ZeroDivide);
  } catch (const EOverflow&) {
    return OfFailure(TOutcome::TKind::Overflow);
  }
  return {};
}

#ifdef VD_X87_LONG_DOUBLE
// The caller holds a TExtendedPrecision. The unit's exception flags tell the failures: what the
// software type throws is what the unit would trap on. A division by zero is meant here.
__attribute__((no_sanitize("float-divide-by-zero"))) inline TOutcome Hardware(TOp op,
                                                                              const TOperands& in) {
  if (op == TOp::ToSingle) {
    try {
      return OfSingle(RoundToSingle(X87FromBits(in.a)));
    } catch (const EOverflow&) {
      return OfFailure(TOutcome::TKind::Overflow);
    }
  }
  volatile long double a = X87FromBits(in.a), b = X87FromBits(in.b);
  volatile long double result = 0;
  volatile bool truth = false;
  std::feclearexcept(FE_ALL_EXCEPT);
  __asm__ volatile("" ::: "memory");
  switch (op) {
    case TOp::Add:
      result = a + b;
      break;
    case TOp::Sub:
      result = a - b;
      break;
    case TOp::Mul:
      result = a * b;
      break;
    case TOp::Div:
      result = a / b;
      break;
    case TOp::Sqrt: {  // the unit's own instruction: a C library may test the sign itself
      long double x = a;
      __asm__ volatile("fsqrt" : "+t"(x));
      result = x;
      break;
    }
    case TOp::FromSingle:
      result = static_cast<long double>(in.single);
      break;
    case TOp::FromInt:
      result = static_cast<long double>(in.integer);
      break;
    case TOp::Less:
      truth = a < b;
      break;
    case TOp::Equal:
      truth = a == b;
      break;
    case TOp::ToSingle:
      break;
  }
  __asm__ volatile("" ::: "memory");
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (op == TOp::Less || op == TOp::Equal) return OfTruth(truth);
  if ((flags & FE_INVALID) != 0) return OfFailure(TOutcome::TKind::InvalidOp);
  if ((flags & FE_DIVBYZERO) != 0) return OfFailure(TOutcome::TKind::ZeroDivide);
  if ((flags & FE_OVERFLOW) != 0) return OfFailure(TOutcome::TKind::Overflow);
  return OfValue(X87Bits(result));
}
#endif

inline std::string Describe(TExtendedBits x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%c%04X:%016llX", x.negative ? '-' : '+', x.exponent,
                static_cast<unsigned long long>(x.significand));
  return buffer;
}

inline std::string Describe(const TOutcome& out) {
  switch (out.kind) {
    case TOutcome::TKind::Extended:
      return Describe(out.value);
    case TOutcome::TKind::Single: {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "single %08X (%a)", out.single,
                    static_cast<double>(BitCast<float>(out.single)));
      return buffer;
    }
    case TOutcome::TKind::Truth:
      return out.truth ? "true" : "false";
    case TOutcome::TKind::InvalidOp:
      return "EInvalidOp";
    case TOutcome::TKind::ZeroDivide:
      return "EZeroDivide";
    case TOutcome::TKind::Overflow:
      return "EOverflow";
  }
  return "?";
}

inline std::string Describe(TOp op, const TOperands& in) {
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for " " + std::string.
  std::string out = Name(op);
  out += ' ';
  if (op == TOp::FromSingle) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(in.single));
    out += buffer;
  } else if (op == TOp::FromInt) {
    out += std::to_string(in.integer);
  } else {
    out += Describe(in.a);
    if (op != TOp::Sqrt && op != TOp::ToSingle) {
      out += ' ';
      out += Describe(in.b);
    }
  }
  return out;
}

// The operands' bits are the canonical encodings only, those the arithmetic can produce.
inline TExtendedBits Canonical(bool negative, int exponent, std::uint64_t significand) {
  if (exponent <= 0) return {negative, 0, significand & ~(std::uint64_t{1} << 63)};
  if (exponent > ExtendedMaxExponent) exponent = ExtendedMaxExponent;
  return {negative, static_cast<std::uint16_t>(exponent), significand | std::uint64_t{1} << 63};
}

// Significands that make ties, carries and exact results likely: few set bits, runs of ones,
// the ends of the binade, or anything.
inline std::uint64_t HardSignificand(std::mt19937_64& random) {
  const std::uint64_t bits = random();
  const int width = static_cast<int>(random() % 64) + 1;
  switch (random() % 6) {
    case 0:
      return bits >> (64 - width) << (64 - width);  // `width` random leading bits
    case 1:
      return ~std::uint64_t{0} << (64 - width);  // a run of ones, then zeros
    case 2:
      return ~std::uint64_t{0} >> (random() % 3);  // all ones, nearly
    case 3:
      return (std::uint64_t{1} << 63) + (random() % 4);
    case 4:
      return bits | 1;
    default:
      return bits;
  }
}

inline int HardExponent(std::mt19937_64& random) {
  switch (random() % 5) {
    case 0:
      return static_cast<int>(random() % 0x7FFF);  // anywhere
    case 1:
      return static_cast<int>(random() % 80);  // denormals and near them
    case 2:
      return ExtendedMaxExponent - static_cast<int>(random() % 80);  // near overflow
    default:
      return ExtendedBias - 70 + static_cast<int>(random() % 140);  // near 1
  }
}

// Any canonical value: all patterns of sign, exponent and significand alike.
inline TExtendedBits AnyValue(std::mt19937_64& random) {
  const std::uint64_t significand = random();
  const std::uint64_t top = random();
  return Canonical((top & 1) != 0, static_cast<int>((top >> 1) % 0x7FFF), significand);
}

inline TExtendedBits HardValue(std::mt19937_64& random) {
  if (random() % 32 == 0) return {(random() & 1) != 0, 0, 0};  // a zero of either sign
  // One draw a statement: the order must not depend on the compiler's order of arguments.
  const bool negative = (random() & 1) != 0;
  const int exponent = HardExponent(random);
  return Canonical(negative, exponent, HardSignificand(random));
}

// A value close to x: a few units either side, or the same significand in a nearby binade.
inline TExtendedBits Near(TExtendedBits x, std::mt19937_64& random) {
  const int exponent = x.exponent + static_cast<int>(random() % 3) - 1;
  std::uint64_t significand = x.significand + (random() % 5) - 2;
  if (random() % 4 == 0) significand = x.significand ^ (std::uint64_t{1} << (random() % 64));
  return Canonical((random() & 1) != 0 ? x.negative : !x.negative, exponent, significand);
}

inline float HardSingle(std::mt19937_64& random) {
  std::uint32_t bits = static_cast<std::uint32_t>(random());
  switch (random() % 4) {
    case 0:
      bits &= 0x807FFFFF;
      break;  // denormal or zero
    case 1:
      bits = (bits & 0x80000000) | 0x7F7FFFFF;
      break;  // the largest
    case 2:
      bits &= 0x80000001;
      break;  // the smallest, or zero
    default:
      break;
  }
  if (((bits >> 23) & 0xFF) == 0xFF) bits &= 0xFF7FFFFF;  // no infinity or NaN
  return BitCast<float>(bits);
}

// A value that rounds to single at or next to a tie, near the overflow threshold, in the single
// denormals, or anywhere.
inline TExtendedBits NearSingleBoundary(std::mt19937_64& random) {
  const bool negative = (random() & 1) != 0;
  int exponent;
  switch (random() % 4) {
    case 0:
      exponent = ExtendedBias + 127;
      break;  // at overflow
    case 1:
      exponent = ExtendedBias - 150 + static_cast<int>(random() % 26);
      break;  // denormals
    case 2:
      return HardValue(random);
    default:
      exponent = ExtendedBias - 40 + static_cast<int>(random() % 80);
      break;
  }
  // The significand's top bits random, then the tie bit pattern 1000..., then a few units off.
  const int keep = 24 - (exponent < ExtendedBias - 126 ? (ExtendedBias - 126 - exponent) : 0);
  std::uint64_t significand = random() | (std::uint64_t{1} << 63);
  const int below = 64 - std::max(keep, 0);
  if (below < 64) significand = (significand >> below << below) | (std::uint64_t{1} << (below - 1));
  significand += (random() % 5) - 2;
  if (random() % 8 == 0) significand = ~std::uint64_t{0} << (random() % 41);  // all ones on top
  return Canonical(negative, exponent, significand);
}

inline TOperands HardOperands(TOp op, std::mt19937_64& random) {
  TOperands in;
  in.a = HardValue(random);
  in.b = random() % 3 == 0 ? Near(in.a, random) : HardValue(random);
  if (op == TOp::Mul || op == TOp::Div) {
    // Operands from singles and integers, as the calculation has them, now and then.
    if (random() % 4 == 0) in.a = TSoftExtended(HardSingle(random)).Bits();
    if (random() % 4 == 0) in.b = TSoftExtended(static_cast<std::int32_t>(random())).Bits();
  }
  if (op == TOp::Sqrt) {
    in.a.negative = random() % 16 == 0 && in.a.negative;
    if (random() % 2 == 0) {
      // An exact square, or one of its neighbours.
      const std::uint64_t root = (random() | std::uint64_t{1} << 63) >> 32 << 32;
      const TUint128 square = Mul64(root, root);
      // Its top 64 bits are the square of root's 32; one doubled needs an odd exponent.
      const bool doubled = (square.hi >> 63) == 0;
      const int exponent = (HardExponent(random) & ~1) + (doubled ? 1 : 0);
      in.a = Canonical(false, exponent, ShiftLeft(square, doubled ? 1 : 0).hi + (random() % 3) - 1);
    }
  }
  if (op == TOp::ToSingle) in.a = NearSingleBoundary(random);
  in.single = HardSingle(random);
  in.integer = static_cast<std::int32_t>(random());
  if (random() % 8 == 0) in.integer = (random() & 1) != 0 ? INT32_MIN : INT32_MAX;
  return in;
}

}  // namespace vd::differential

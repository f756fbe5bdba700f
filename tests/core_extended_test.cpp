// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/bit_cast.h"
#include "core/extended.h"
#include "core/extended_precision.h"
#include "core/failures.h"
#include "core/voltage_drop.h"
#include "tests/extended_differential.h"

namespace vd {
namespace {

using namespace differential;

// The significand's explicit integer bit: with it set and the exponent biased by 0x3FFF,
// Bits(0x3FFF, Top) is 1.
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

// Builds the raw fields of an 80-bit extended value (sign, biased exponent, significand) with no
// normalisation, so any pattern, denormal or not, can be given.
TExtendedBits Bits(int exponent, std::uint64_t significand, bool negative = false) {
  return {negative, static_cast<std::uint16_t>(exponent), significand};
}

const TExtendedBits one = Bits(0x3FFF, Top);
const TExtendedBits two = Bits(0x4000, Top);
const TExtendedBits zero{};
const TExtendedBits negativeZero = Bits(0, 0, true);
// Exponent 0x7FFE is the highest finite one, and an all-ones significand makes this the largest
// finite value.
const TExtendedBits largest = Bits(0x7FFE, ~std::uint64_t{0});
const TExtendedBits smallestNormal = Bits(1, Top);
// Exponent 0 with only the lowest bit set: the least denormal, 2^(1-0x3FFF) × 2^-63 = 2^-16445.
const TExtendedBits smallestDenormal = Bits(0, 1);

// Operands for the extended ops; the single and int32 slots stay 0. InSingle and InInt fill only
// the slot their conversion reads.
TOperands In(TExtendedBits a, TExtendedBits b = {}) {
  return {a, b, 0.0f, 0};
}

TOperands InSingle(float value) {
  return {{}, {}, value, 0};
}

TOperands InInt(std::int32_t value) {
  return {{}, {}, 0.0f, value};
}

TOutcome Value(TExtendedBits bits) {
  return OfValue(bits);
}

TOutcome Single(float value) {
  return OfSingle(value);
}

// The failures an op can raise; a case that fails expects one of these instead of a value.
const TOutcome invalid = OfFailure(TOutcome::TKind::InvalidOp);
const TOutcome zeroDivide = OfFailure(TOutcome::TKind::ZeroDivide);
const TOutcome overflow = OfFailure(TOutcome::TKind::Overflow);

struct NamedCase {
  const char* tag;
  TOp op;
  TOperands in;
  TOutcome expected;
};

// Worked out by hand; where the x87 unit is there, it is asked too.
TEST(SoftExtended, NamedHardCases) {
  // Worked: 1 + 2^-64 is half a unit in the last place of 1 (2^-63), a tie, and 1's significand is
  // even, so the sum stays 1; with significand Top | 1 it is odd and the same addend rounds up to
  // Top | 2. In the product's tie, (1 + 2^-63) × 1.5 = 1.5 + 2^-63 + 2^-64, whose 2^-64 is again
  // half a unit. For ToSingle the low 40 significand bits are dropped, so bit 39 is the half: Top
  // | 2^39 is a tie that goes to the even 1.0f.
  const NamedCase cases[] = {
      {"a tie goes to the even neighbour", TOp::Add, In(one, Bits(0x3FFF - 64, Top)), Value(one)},
      {"above a tie goes up", TOp::Add, In(one, Bits(0x3FFF - 64, Top | 1)),
       Value(Bits(0x3FFF, Top | 1))},
      {"a tie at an odd significand goes up", TOp::Add,
       In(Bits(0x3FFF, Top | 1), Bits(0x3FFF - 64, Top)), Value(Bits(0x3FFF, Top | 2))},
      {"a carry out of the significand", TOp::Add,
       In(Bits(0x3FFF, ~std::uint64_t{0}), Bits(0x3FFF - 64, Top)), Value(two)},
      {"a far smaller operand only rounds", TOp::Sub, In(one, Bits(1, Top)), Value(one)},
      {"just below a tie, subtracted", TOp::Sub, In(one, Bits(0x3FFF - 65, Top | 1)),
       Value(Bits(0x3FFE, ~std::uint64_t{0}))},
      {"cancellation to +0", TOp::Sub, In(one, one), Value(zero)},
      {"cancellation to a tiny difference", TOp::Sub, In(Bits(0x3FFF, Top | 1), one),
       Value(Bits(0x3FFF - 63, Top))},
      {"-0 + -0", TOp::Add, In(negativeZero, negativeZero), Value(negativeZero)},
      {"+0 + -0", TOp::Add, In(zero, negativeZero), Value(zero)},
      {"denormals add exactly", TOp::Add, In(smallestDenormal, Bits(0, Top - 1)),
       Value(smallestNormal)},
      {"the sum of the largest overflows", TOp::Add, In(largest, largest), overflow},
      {"a product's tie", TOp::Mul, In(Bits(0x3FFF, Top | 1), Bits(0x3FFF, Top | (Top >> 1))),
       Value(Bits(0x3FFF, Top | (Top >> 1) | 2))},
      {"a product into the denormals", TOp::Mul, In(smallestNormal, Bits(0x3FFE, Top)),
       Value(Bits(0, Top >> 1))},
      {"half the smallest denormal is a tie to 0", TOp::Mul,
       In(smallestDenormal, Bits(0x3FFE, Top)), Value(zero)},
      {"three halves of it go to 2", TOp::Mul, In(smallestDenormal, Bits(0x3FFF, Top | (Top >> 1))),
       Value(Bits(0, 2))},
      {"a product beyond range", TOp::Mul, In(largest, two), overflow},
      {"a zero product keeps the sign", TOp::Mul, In(negativeZero, one), Value(negativeZero)},
      {"one third", TOp::Div, In(one, Bits(0x4000, Top | (Top >> 1))),
       Value(Bits(0x3FFD, 0xAAAAAAAAAAAAAAABu))},
      {"0 / 0", TOp::Div, In(zero, negativeZero), invalid},
      {"1 / 0", TOp::Div, In(one, zero), zeroDivide},
      {"a quotient beyond range", TOp::Div, In(largest, Bits(0x3FFE, Top)), overflow},
      {"a quotient below the denormals", TOp::Div, In(smallestDenormal, largest), Value(zero)},
      {"the root of 2", TOp::Sqrt, In(two), Value(Bits(0x3FFF, 0xB504F333F9DE6484u))},
      {"the root of an exact square", TOp::Sqrt, In(Bits(0x4002, 0x9000000000000000u)),
       Value(Bits(0x4000, 0xC000000000000000u))},
      {"the root of a denormal", TOp::Sqrt, In(smallestDenormal),
       Value(Bits(0x3FFF - 8223, 0xB504F333F9DE6484u))},
      {"the root of -0", TOp::Sqrt, In(negativeZero), Value(negativeZero)},
      {"the root of a negative number", TOp::Sqrt, In(Bits(0x3FFF, Top, true)), invalid},
      {"-0 is not below +0", TOp::Less, In(negativeZero, zero), OfTruth(false)},
      {"-0 equals +0", TOp::Equal, In(negativeZero, zero), OfTruth(true)},
      {"a denormal is below the smallest normal", TOp::Less, In(Bits(0, Top - 1), smallestNormal),
       OfTruth(true)},
      {"negative values order backwards", TOp::Less,
       In(Bits(0x4000, Top, true), Bits(0x3FFF, Top, true)), OfTruth(true)},
      {"a single denormal", TOp::FromSingle, InSingle(BitCast<float>(1u)),
       Value(Bits(0x3FFF - 149, Top))},
      {"the largest single", TOp::FromSingle, InSingle(0x1.fffffep127f),
       Value(Bits(0x3FFF + 127, 0xFFFFFF0000000000u))},
      {"the single -0", TOp::FromSingle, InSingle(-0.0f), Value(negativeZero)},
      {"the smallest int32", TOp::FromInt, InInt(INT32_MIN), Value(Bits(0x3FFF + 31, Top, true))},
      {"the int32 0", TOp::FromInt, InInt(0), Value(zero)},
      {"to single at a tie goes to even", TOp::ToSingle,
       In(Bits(0x3FFF, Top | (std::uint64_t{1} << 39))), Single(1.0f)},
      {"to single above a tie", TOp::ToSingle, In(Bits(0x3FFF, Top | (std::uint64_t{1} << 39) | 1)),
       Single(0x1.000002p0f)},
      {"to single just below the overflow threshold", TOp::ToSingle,
       In(Bits(0x3FFF + 127, 0xFFFFFF7FFFFFFFFFu)), Single(0x1.fffffep127f)},
      {"to single at the overflow threshold", TOp::ToSingle,
       In(Bits(0x3FFF + 127, 0xFFFFFF8000000000u, true)), overflow},
      {"to single far beyond", TOp::ToSingle, In(largest), overflow},
      {"to single into its denormals", TOp::ToSingle, In(Bits(0x3FFF - 149, Top | (Top >> 1))),
       Single(0x1p-148f)},
      {"to single, half its smallest denormal", TOp::ToSingle, In(Bits(0x3FFF - 150, Top, true)),
       Single(-0.0f)},
      {"to single, an extended denormal", TOp::ToSingle, In(smallestDenormal), Single(0.0f)},
  };
#ifdef VD_X87_LONG_DOUBLE
  // Kept alive over the whole loop, so whatever it sets is in force for every Hardware call.
  const TExtendedPrecision mode;
#endif
  for (const NamedCase& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + Describe(c.op, c.in));
    // Outcomes are compared through Describe, so a mismatch prints both sides as text.
    EXPECT_EQ(Describe(Software(c.op, c.in)), Describe(c.expected));
#ifdef VD_X87_LONG_DOUBLE
    EXPECT_EQ(Describe(Hardware(c.op, c.in)), Describe(c.expected)) << "on the x87 unit";
#endif
  }
}

#ifdef VD_X87_LONG_DOUBLE
// About a million operations of each kind; the first difference of a kind is reported.
TEST(SoftExtended, AgreesWithTheX87UnitOnHardAndRandomOperands) {
  const TExtendedPrecision mode;
  // A fixed seed keeps the operand sequence, and any reported difference, the same on each run.
  std::mt19937_64 random(20261216);
  for (TOp op : Ops) {
    for (int i = 0; i < 1000000; ++i) {
      const TOperands in = HardOperands(op, random);
      const TOutcome soft = Software(op, in);
      const TOutcome hard = Hardware(op, in);
      if (soft != hard) {
        ADD_FAILURE() << Describe(op, in) << ": software " << Describe(soft) << ", x87 "
                      << Describe(hard);
        // Only the inner loop stops, so each op reports at most its first difference and the next
        // op still runs.
        break;
      }
    }
  }
}
#endif

// A digest of the software type's answers on a fixed sequence of operands, the same on every
// processor; on the x87 unit it is the unit's digest too.
TEST(SoftExtended, GivesTheSameBitsOnEveryProcessor) {
  // A pinned digest of the run below; changing Ops, HardOperands, the seed, the count or the
  // mixing changes it.
  constexpr std::uint64_t expected = 9600182969533930622u;
  const auto digest = [](auto&& run) {
    // Each call of the lambda starts from the same seed, so Software and Hardware see identical
    // operands.
    std::mt19937_64 random(7);
    // FNV-1a over 64-bit words: each word is xored in, then the hash is multiplied by the FNV
    // prime, starting from the offset basis.
    std::uint64_t hash = 14695981039346656037u;
    const auto mix = [&](std::uint64_t word) { hash = (hash ^ word) * 1099511628211u; };
    for (TOp op : Ops) {
      for (int i = 0; i < 20000; ++i) {
        const TOutcome out = run(op, HardOperands(op, random));
        mix(static_cast<std::uint64_t>(out.kind));
        mix(out.value.significand);
        // The exponent takes 16 bits, so the sign added at bit 16 shares the word without
        // overlapping it.
        mix(out.value.exponent + (out.value.negative ? 0x10000u : 0u));
        mix(out.single + (out.truth ? 0x100000000u : 0u));
      }
    }
    return hash;
  };
  // Software and Hardware are passed as functions to the generic lambda, which calls each with an
  // op and its operands.
  EXPECT_EQ(digest(Software), expected);
#ifdef VD_X87_LONG_DOUBLE
  const TExtendedPrecision mode;
  EXPECT_EQ(digest(Hardware), expected);
#endif
}

#ifdef VD_X87_LONG_DOUBLE
TEST(CalcVoltageDropIn, SoftwareAndX87GiveTheSameResultOrFault) {
  std::mt19937_64 random(42);
  // A quarter of the draws come from HardSingle. A quarter are power factors in [-1, 1] in steps
  // of 10^-6: random() % 2000001 gives 0 to 2000000, scaled to 0 to 2, less 1. The other half are
  // 0 to 99.999 in steps of 0.001.
  const auto single = [&]() {
    switch (random() % 4) {
      case 0:
        return HardSingle(random);
      case 1:
        return static_cast<float>(random() % 2000001) / 1000000.0f - 1.0f;  // a power factor
      default:
        return static_cast<float>(random() % 100000) / 1000.0f;
    }
  };
  // Half the draws are any int32 pattern, cut from a 64-bit draw, and half are small counts from 0
  // to 9999.
  const auto integer = [&]() {
    return random() % 2 == 0 ? static_cast<std::int32_t>(random())
                             : static_cast<std::int32_t>(random() % 10000);
  };
  // A result or an Exception becomes text, so both sides compare the same way whether they return
  // or fault, and fault messages must match too.
  const auto run = [](auto calc) -> std::string {
    try {
      return Describe(Single(calc()));
    } catch (const Exception& e) {
      return e.Message();
    }
  };
  for (int i = 0; i < 200000; ++i) {
    // Declarators are initialised in order, so the draws are sequenced and a seed always gives the
    // same inputs.
    const float c = single(), R = single(), X = single(), F = single(), K = single(), D = single();
    const std::int32_t P = integer(), L = integer();
    const std::string soft =
        run([&] { return CalcVoltageDropIn<TSoftExtended>(c, R, X, F, P, K, L, D); });
    const std::string hard =
        run([&] { return CalcVoltageDropIn<long double>(c, R, X, F, P, K, L, D); });
    if (soft != hard) {
      ADD_FAILURE() << "c " << c << " R " << R << " X " << X << " F " << F << " P " << P << " K "
                    << K << " L " << L << " D " << D << ": software " << soft << ", x87 " << hard;
      // Only the first disagreeing input is reported.
      break;
    }
  }
}
#endif

}  // namespace
}  // namespace vd

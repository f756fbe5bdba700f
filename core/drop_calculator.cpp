// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drop_calculator.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {

// From (2 - 2^-24) * 2^127 on, the nearest single would be infinity: the rounding overflows.
constexpr double SingleOverflow = 0x1.ffffffp+127;

double Approximately(TExtended x) {
#if VD_SOFT_EXTENDED
  const TExtendedBits bits = x.Bits();
  const double magnitude = std::ldexp(static_cast<double>(bits.significand),
                                      std::max<int>(bits.exponent, 1) - ExtendedBias - 63);
  return bits.negative ? -magnitude : magnitude;
#else
  return static_cast<double>(x);
#endif
}

// Why one boundary: with the other inputs fixed, the product before the length has one sign.
// Multiplying it by L >= 0, dividing by the fixed D * c and rounding to single are each
// monotone, so the result moves one way only as L grows, starting from a zero at L = 0; and its
// magnitude only grows, so once an overflow strikes it strikes every longer run. Rising, the
// lengths below the limit are those under one boundary; falling, every length is below a
// positive limit until the overflow. Either way the lengths that are below, from 0, end at one
// boundary.
//
// The guess comes from the formula in double, whose error is far below a metre, so that checking
// the guess and its neighbour exactly is mostly all.
std::int32_t LastBelow(const TDropSteps<TExtended>& steps, float limit) {
  const auto below = [&](std::int32_t L) {
    try {
      return DropVerdict(steps.AtLength(L), limit) == TDropVerdict::Accepted;
    } catch (const Exception&) {
      return false;
    }
  };
  const double perMetre = Approximately(steps.BeforeLength()) / Approximately(steps.Divisor());
  double bound = SingleOverflow;
  if (perMetre > 0) {
    // Where the result starts to round to the limit or above.
    const double halfway =
        (static_cast<double>(limit) + static_cast<double>(std::nextafter(limit, 0.0f))) / 2;
    bound = std::min(bound, halfway);
  }
  // No drop per metre: every length gives the drop at 0, which is below.
  const double guessed = perMetre == 0 ? LongestLength : bound / std::fabs(perMetre);
  const std::int64_t guess =
      guessed < LongestLength ? static_cast<std::int64_t>(guessed) : LongestLength;
  return LastBelowFrom(guess, below);
}

}  // namespace

float TDropCalculator::Drop(float c, float R, float X, float F, std::int32_t P, float K,
                            std::int32_t L, float D) const {
  return TDropSteps<TExtended>(c, R, X, F, P, K, D).AtLength(L);
}

std::optional<float> TDropCalculator::Case(const TDropInput& in, TDropCase which) const {
  const TCaseTerms terms = CaseTerms(in, which);
  if (!terms.HasData()) return std::nullopt;
  return Drop(in.c, terms.R, terms.X, terms.F, in.P, in.K, in.L, terms.D);
}

TLongestRun TDropCalculator::LongestRun(const TDropInput& in, TDropCase which, float limit) const {
  const TCaseTerms terms = CaseTerms(in, which);
  if (!terms.HasData()) return TLongestRun::NoData();
  try {
    const TDropSteps<TExtended> steps(in.c, terms.R, terms.X, terms.F, in.P, in.K, terms.D);
    // c = 0 faults at every length, and nothing is below a limit of 0 or less.
    if (DropVerdict(steps.AtLength(0), limit) == TDropVerdict::TooHigh) {
      return TLongestRun::None();
    }
    return TLongestRun::Of(LastBelow(steps, limit));
  } catch (const Exception&) {
    return TLongestRun::None();  // |c| > 1 or c = 0: no length computes
  }
}

}  // namespace vd

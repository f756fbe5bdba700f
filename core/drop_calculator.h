// SPDX-License-Identifier: GPL-3.0-or-later
// Many calculations under one arithmetic mode. While a TDropCalculator lives, the x87 unit keeps
// its 64-bit significand and rounding to nearest (nothing is set for the software type), so a
// calculation costs its arithmetic alone, not the saving and restoring of the unit's state. The
// results are CalcVoltageDrop's to the bit, by the same steps, with the same faults as exceptions;
// a fault leaves the calculator usable. Make it a local of the loop's function, so that it ends
// before whatever set the mode that it saved is undone.
//
//   const TDropCalculator calculator;
//   for (...) calculator.Case(in, which)   // each as CalcDropCase(in, which)
//
// The longest run of a case is the largest length L in [0, 2147483647] m such that the case,
// computed with each length from 0 to L in place of in.L, is below the limit (a result < limit,
// where a fault counts as not below). For the high-pressure sodium lamp on 2.5 mm² with 1000 W
// (3.49% at 100 m in copper, single-phase):
//   calculator.LongestRun(in, TDropCase::CuSinglePhase)       == TLongestRun::Of(143)
//   calculator.LongestRun(in, TDropCase::CuSinglePhase, 0.0f) == TLongestRun::None()
//   with in.P = 0 (every result 0)                            -> TLongestRun::Of(2147483647)
//   with in.c = 0 or 1.5 (every length faults)                -> TLongestRun::None()
//   aluminium of 1.5 mm² (R = X = 0)                          -> TLongestRun::NoData()
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/drop_steps.h"
#include "core/voltage_drop.h"

namespace vd {

struct TLongestRun {
  enum class TKind { Metres, None, NoData };
  TKind kind = TKind::None;
  std::int32_t metres = 0;  // only for TKind::Metres

  static constexpr TLongestRun Of(std::int32_t metres) { return {TKind::Metres, metres}; }
  static constexpr TLongestRun None() { return {TKind::None, 0}; }
  static constexpr TLongestRun NoData() { return {TKind::NoData, 0}; }
  friend bool operator==(const TLongestRun&, const TLongestRun&) = default;
};

inline constexpr std::int32_t LongestLength = 2147483647;

// The search behind LongestRun, from any guess: the last L in [0, LongestLength] for which
// below(L) holds, given that below(0) holds and that the lengths below end at one boundary.
// Steps of one from the guess, a few either way, then bisection.
//   LastBelowFrom(6, [](std::int32_t L) { return L <= 6; }) == 6   // asks below(6), below(7)
template <class TBelow>
std::int32_t LastBelowFrom(std::int64_t guess, TBelow&& below) {
  constexpr int Steps = 3;
  guess = std::clamp<std::int64_t>(guess, 0, LongestLength);
  std::int64_t low = 0;                                 // below
  std::int64_t high = std::int64_t{LongestLength} + 1;  // not below, or past the range
  const auto at = [&](std::int64_t L) { return below(static_cast<std::int32_t>(L)); };
  if (at(guess)) {
    low = guess;
    for (int i = 0; i < Steps && low < LongestLength; ++i, ++low) {
      if (!at(low + 1)) return static_cast<std::int32_t>(low);
    }
  } else {
    high = guess;
    for (int i = 0; i < Steps && high > 1; ++i, --high) {
      if (at(high - 1)) return static_cast<std::int32_t>(high - 1);
    }
  }
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    (at(middle) ? low : high) = middle;
  }
  return static_cast<std::int32_t>(low);
}

class TDropCalculator {
 public:
  TDropCalculator() = default;
  TDropCalculator(const TDropCalculator&) = delete;
  TDropCalculator& operator=(const TDropCalculator&) = delete;

  float Drop(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
             float D) const;
  std::optional<float> Case(const TDropInput& in, TDropCase which) const;
  // in.L plays no part.
  TLongestRun LongestRun(const TDropInput& in, TDropCase which,
                         float limit = DropLimitPercent) const;

 private:
  [[no_unique_address, maybe_unused]] TArithmeticMode<TExtended> mode_;
};

}  // namespace vd

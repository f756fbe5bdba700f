// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/voltage_drop.h"

#include <cmath>

#include "core/extended_precision.h"
#include "core/failures.h"
#include "core/numbers.h"

namespace vd {

float CalcVoltageDrop(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                      float D) {
  // The faults are tested where they arise, so no trap, NaN or infinity is ever involved.
  const TExtendedPrecision mode;
  long double s = static_cast<long double>(c) * c;
  s = 1.0L - s;
  if (s < 0) throw EInvalidOp();
  s = std::sqrt(s);
  s = s * X;
  s = s + static_cast<long double>(R) * c;
  s = s * F;
  s = s * P;
  s = s * K;
  s = s * L;
  const long double divisor = static_cast<long double>(D) * c;
  if (divisor == 0) {
    if (s == 0) throw EInvalidOp();
    throw EZeroDivide();
  }
  s = s / divisor;
  return RoundToSingle(s);
}

TDropVerdict DropVerdict(float percent) {
  return percent >= DropLimitPercent ? TDropVerdict::TooHigh : TDropVerdict::Accepted;
}

std::optional<float> CalcDropCase(const TDropInput& in, TDropCase which) {
  const bool copper = which == TDropCase::CuSinglePhase || which == TDropCase::CuThreePhase;
  const bool singlePhase = which == TDropCase::CuSinglePhase || which == TDropCase::AlSinglePhase;
  const float R = copper ? in.cuR : in.alR;
  const float X = copper ? in.cuX : in.alX;
  if (R == 0 && X == 0) return std::nullopt;
  return CalcVoltageDrop(in.c, R, X, singlePhase ? SinglePhaseFactor : ThreePhaseFactor, in.P, in.K,
                         in.L, singlePhase ? SinglePhaseDivisor : ThreePhaseDivisor);
}

}  // namespace vd

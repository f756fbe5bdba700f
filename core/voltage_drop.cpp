// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/voltage_drop.h"

#include "core/extended.h"
#include "core/extended_precision.h"
#include "core/failures.h"

namespace vd {

namespace {

template <class TExt>
struct TArithmeticMode {};  // the software type needs nothing of the unit

#ifdef VD_X87_LONG_DOUBLE
template <>
struct TArithmeticMode<long double> {
  TExtendedPrecision guard;
};
#endif

}  // namespace

template <class TExt>
float CalcVoltageDropIn(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                        float D) {
  // The faults are tested where they arise, so no trap, NaN or infinity is ever involved.
  [[maybe_unused]] TArithmeticMode<TExt> mode;
  const TExt ce(c);
  TExt s = ce * ce;
  s = TExt(1) - s;
  if (s < TExt()) throw EInvalidOp();
  s = Sqrt(s);
  s = s * TExt(X);
  s = s + TExt(R) * ce;
  s = s * TExt(F);
  s = s * TExt(P);
  s = s * TExt(K);
  s = s * TExt(L);
  const TExt divisor = TExt(D) * ce;
  if (divisor == TExt()) {
    if (s == TExt()) throw EInvalidOp();
    throw EZeroDivide();
  }
  s = s / divisor;
  return RoundToSingle(s);
}

template float CalcVoltageDropIn<TSoftExtended>(float, float, float, float, std::int32_t, float,
                                                std::int32_t, float);
#ifdef VD_X87_LONG_DOUBLE
template float CalcVoltageDropIn<long double>(float, float, float, float, std::int32_t, float,
                                              std::int32_t, float);
#endif

float CalcVoltageDrop(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                      float D) {
  return CalcVoltageDropIn<TExtended>(c, R, X, F, P, K, L, D);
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

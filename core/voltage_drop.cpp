// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/voltage_drop.h"

#include "core/drop_steps.h"

namespace vd {

// Runs the formula's steps in TExt and rounds only the final result to single; bad input such as c
// = 0 ends the call with an exception, not a NaN.
template <class TExt>
float CalcVoltageDropIn(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                        float D) {
  // Never named again: its construction and destruction bracket the steps below, so the arithmetic
  // mode holds for exactly this one calculation.
  [[maybe_unused]] TArithmeticMode<TExt> mode;
  // L goes to AtLength rather than the constructor; TDropSteps takes the rest in the order c, R,
  // X, F, P, K, D.
  return TDropSteps<TExt>(c, R, X, F, P, K, D).AtLength(L);
}

// These instantiations let other code call the comparison variants. The long double one exists
// only when VD_X87_LONG_DOUBLE is defined.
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

TCaseTerms CaseTerms(const TDropInput& in, TDropCase which) {
  // For example, AlThreePhase makes both flags false and so picks alR, alX, ThreePhaseFactor and
  // ThreePhaseDivisor.
  const bool copper = which == TDropCase::CuSinglePhase || which == TDropCase::CuThreePhase;
  const bool singlePhase = which == TDropCase::CuSinglePhase || which == TDropCase::AlSinglePhase;
  return {.R = copper ? in.cuR : in.alR,
          .X = copper ? in.cuX : in.alX,
          .F = singlePhase ? SinglePhaseFactor : ThreePhaseFactor,
          .D = singlePhase ? SinglePhaseDivisor : ThreePhaseDivisor};
}

std::optional<float> CalcDropCase(const TDropInput& in, TDropCase which) {
  const TCaseTerms terms = CaseTerms(in, which);
  // The check comes before any arithmetic, so a case without data never divides or throws.
  if (!terms.HasData()) return std::nullopt;
  return CalcVoltageDrop(in.c, terms.R, terms.X, terms.F, in.P, in.K, in.L, terms.D);
}

}  // namespace vd

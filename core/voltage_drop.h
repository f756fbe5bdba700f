// SPDX-License-Identifier: GPL-3.0-or-later
// The voltage drop, in percent, of one conductor on one kind of line:
//
//   dU% = (sqrt(1 - c^2) * X + R * c) * F * P * K * L / (D * c)
//
// evaluated step by step in TExtended (core/extended.h: the x87 format on every processor) with
// nothing rounded between steps, and only the result rounded to single precision. Where the x87
// unit computes, it runs with its 64-bit significand whatever precision the process has set. The
// arithmetic faults end the calculation as exceptions; no NaN or infinity is ever produced:
//   c = 0                      -> EZeroDivide (EInvalidOp when the dividend is 0 too)
//   |c| > 1                    -> EInvalidOp (square root of a negative number)
//   result beyond single range -> EOverflow
//
//   CalcVoltageDrop(0.44f, 8.2432f, 0.102f, SinglePhaseFactor, 1000, 1.0f, 100,
//                   SinglePhaseDivisor)  // about 3.49
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vd {

inline constexpr float SinglePhaseFactor = 200.0f;
inline constexpr float SinglePhaseDivisor = 48400000.0f;  // 220^2 * 1000
inline constexpr float ThreePhaseFactor = 100.0f;
inline constexpr float ThreePhaseDivisor = 144795200.0f;  // 220 * 380 * 1732
inline constexpr float DropLimitPercent = 5.0f;

float CalcVoltageDrop(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                      float D);

// The same steps in a chosen type, TSoftExtended or (where it is the x87 format) long double, so
// that the two can be compared; CalcVoltageDrop is CalcVoltageDropIn<TExtended>.
template <class TExt>
float CalcVoltageDropIn(float c, float R, float X, float F, std::int32_t P, float K, std::int32_t L,
                        float D);

enum class TDropVerdict { Accepted, TooHigh };

// Too high at the limit or more, decided on the single value and not on its text; the one rule
// by which the window colours a result and the schedule judges it:
//   DropVerdict(5.0f) == TooHigh   DropVerdict(4.9999995f) == Accepted, though it shows "5.00%"
//   DropVerdict(3.49f, 3.0f) == TooHigh
constexpr TDropVerdict DropVerdict(float percent, float limit = DropLimitPercent) {
  return percent < limit ? TDropVerdict::Accepted : TDropVerdict::TooHigh;
}

struct TDropInput {
  float c;    // power factor
  float K;    // loss coefficient
  float cuR;  // Ω/km
  float cuX;
  float alR;
  float alX;
  std::int32_t L;  // m
  std::int32_t P;  // W
};

// In the order of computing and showing.
enum class TDropCase { CuSinglePhase, AlSinglePhase, CuThreePhase, AlThreePhase };
inline constexpr std::array<TDropCase, 4> DropCases{
    TDropCase::CuSinglePhase, TDropCase::AlSinglePhase, TDropCase::CuThreePhase,
    TDropCase::AlThreePhase};

// A case's conductor values and its line's constants, as CalcVoltageDrop takes them.
struct TCaseTerms {
  float R, X, F, D;
  // A conductor whose resistance and reactance are both 0 has no data (aluminium of 1.5 mm²).
  bool HasData() const { return R != 0 || X != 0; }
};
TCaseTerms CaseTerms(const TDropInput& in, TDropCase which);

// A case without data gives std::nullopt rather than a misleading 0.
std::optional<float> CalcDropCase(const TDropInput& in, TDropCase which);

// Computes the four cases in order and hands each to onResult(case, percent) as soon as it is
// known, so that a fault in the third leaves the first two delivered.
template <class OnResult>
void CalcVoltageDrops(const TDropInput& in, OnResult&& onResult) {
  for (TDropCase which : DropCases) onResult(which, CalcDropCase(in, which));
}

}  // namespace vd

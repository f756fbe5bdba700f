// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of CalcVoltageDrop (core/voltage_drop.h) in a chosen extended type, parted where the
// length comes in: everything before it is the same for every length, and one length then costs
// a multiplication, a division and the rounding to single. The arithmetic mode is not set here:
// where the x87 unit computes, the caller holds a TArithmeticMode while it uses the steps.
//
//   const TArithmeticMode<TExtended> mode;
//   const TDropSteps<TExtended> steps(0.44f, 8.2432f, 0.102f, SinglePhaseFactor, 1000, 1.0f,
//                                     SinglePhaseDivisor);   // |c| > 1 throws EInvalidOp here
//   steps.AtLength(100)   // the bits of CalcVoltageDrop(0.44f, ..., 1.0f, 100, ...), about 3.49
//   steps.AtLength(L)     // c = 0: EZeroDivide (EInvalidOp at L = 0); EOverflow beyond singles
#pragma once

#include <cstdint>

#include "core/extended.h"
#include "core/extended_precision.h"
#include "core/failures.h"

namespace vd {

template <class TExt>
struct TArithmeticMode {};  // the software type needs nothing of the unit

#ifdef VD_X87_LONG_DOUBLE
template <>
struct TArithmeticMode<long double> {
  TExtendedPrecision guard;
};
#endif

template <class TExt>
class TDropSteps {
 public:
  // The faults are tested where they arise, so no trap, NaN or infinity is ever involved.
  TDropSteps(float c, float R, float X, float F, std::int32_t P, float K, float D) {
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
    beforeLength_ = s;
    divisor_ = TExt(D) * ce;
  }

  float AtLength(std::int32_t L) const {
    const TExt s = beforeLength_ * TExt(L);
    if (divisor_ == TExt()) {
      if (s == TExt()) throw EInvalidOp();
      throw EZeroDivide();
    }
    return RoundToSingle(s / divisor_);
  }

  // The product before the length, and D * c.
  TExt BeforeLength() const { return beforeLength_; }
  TExt Divisor() const { return divisor_; }

 private:
  TExt beforeLength_;
  TExt divisor_;
};

}  // namespace vd

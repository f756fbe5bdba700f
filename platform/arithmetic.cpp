// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/arithmetic.h"

#include <cfenv>

namespace vd::platform {

void SetArithmeticMode() {
  // The default environment is the x87 control word 0x037F and MXCSR 0x1F80: 64-bit
  // significand, round to nearest, all faults masked.
  std::fesetenv(FE_DFL_ENV);
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The software extended type against the x87 unit on arbitrary bit patterns: the first byte
// chooses the operation, then come two operands of ten bytes each (significand, then sign and
// exponent, as the unit stores them), a single and an int32. Encodings the arithmetic never
// makes (unnormals, pseudo-denormals, infinities, NaNs) are skipped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/extended_precision.h"
#include "tests/extended_differential.h"

using namespace vd::differential;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 29) return 0;
  const TOp op = Ops[data[0] % Ops.size()];
  TOperands in;
  in.a = vd::ExtendedBitsFromBytes(data + 1);
  in.b = vd::ExtendedBitsFromBytes(data + 11);
  std::uint32_t single = 0;
  std::memcpy(&single, data + 21, 4);
  std::memcpy(&in.integer, data + 25, 4);
  in.single = std::bit_cast<float>(single);
  if (!vd::IsCanonical(in.a) || !vd::IsCanonical(in.b)) return 0;
  if (((single >> 23) & 0xFF) == 0xFF) return 0;

  const vd::TExtendedPrecision mode;
  const TOutcome soft = Software(op, in);
  const TOutcome hard = Hardware(op, in);
  if (soft != hard) {
    std::fprintf(stderr, "%s: software %s, x87 %s\n", Describe(op, in).c_str(),
                 Describe(soft).c_str(), Describe(hard).c_str());
    std::abort();
  }
  return 0;
}

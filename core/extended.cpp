// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/extended.h"

#include <cstring>

namespace vd {

// Reads the ten bytes of the x87 layout: bytes must hold at least ten. Copying with memcpy works
// whatever the source's alignment.
TExtendedBits ExtendedBitsFromBytes(const unsigned char* bytes) {
  TExtendedBits bits;
  std::uint16_t top = 0;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  // Bit 15 of the top word is the sign and the low 15 bits are the biased exponent. The explicit
  // integer bit stays in the significand.
  bits.negative = (top & 0x8000) != 0;
  bits.exponent = top & 0x7FFF;
  return bits;
}

#ifdef VD_X87_LONG_DOUBLE
// The rest of sizeof(long double), after the ten bytes of the layout, is padding.
long double X87FromBits(TExtendedBits bits) {
  // Zero-filled, so the padding past the ten bytes is defined in the returned value.
  unsigned char bytes[sizeof(long double)] = {};
  // The exponent is taken to fit 15 bits, since bit 15 carries the sign.
  const std::uint16_t top =
      static_cast<std::uint16_t>((bits.negative ? 0x8000 : 0) | bits.exponent);
  std::memcpy(bytes, &bits.significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

TExtendedBits X87Bits(long double value) {
  unsigned char bytes[sizeof(long double)];
  // Copying through bytes keeps the read within the language's aliasing rules.
  std::memcpy(bytes, &value, sizeof value);
  return ExtendedBitsFromBytes(bytes);
}
#endif

}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format_drop.h"

#include <cstdint>

#include "core/bit_cast.h"

namespace vd {
namespace {

__extension__ typedef unsigned __int128 u128;  // wide enough for every single as an integer

std::string Digits(u128 value) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return out;
}

u128 PowerOfTen(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Eighteen significant digits, rounded to nearest (a tie cannot occur for a single this large),
// trailing zeros dropped: "d.ddd...E<exponent>".
std::string ExponentForm(u128 magnitude, std::string_view decimalSymbol) {
  const int exponent = static_cast<int>(Digits(magnitude).size()) - 1;
  const u128 unit = PowerOfTen(exponent + 1 - 18);
  u128 rounded = magnitude / unit;
  if (magnitude % unit >= unit / 2) ++rounded;
  std::string digits = Digits(rounded);
  const int shown = exponent + (digits.size() > 18 ? 1 : 0);  // a carry adds a digit in front
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string out(1, digits[0]);
  if (digits.size() > 1) {
    out += decimalSymbol;
    out += digits.substr(1);
  }
  return out + "E" + std::to_string(shown);
}

}  // namespace

std::string FormatDropPercent(float result, std::string_view decimalSymbol) {
  // value = significand * 2^exponent, exactly.
  const std::uint32_t bits = BitCast<std::uint32_t>(result);
  bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t significand = bits & 0x7FFFFF;
  if (biased != 0) significand |= 0x800000;
  const int exponent = (biased != 0 ? biased : 1) - 150;

  std::string number;
  if (exponent >= 0 && (u128{significand} << exponent) >= PowerOfTen(18)) {
    number = ExponentForm(u128{significand} << exponent, decimalSymbol);
  } else {
    // Hundredths, rounded half away from zero on the magnitude.
    u128 hundredths = u128{significand} * 100;
    if (exponent >= 0) {
      hundredths <<= exponent;
    } else if (-exponent >= 64) {
      hundredths = 0;  // below 2^-32: far from 0.005
    } else {
      const int shift = -exponent;
      const u128 remainder = hundredths & ((u128{1} << shift) - 1);
      hundredths >>= shift;
      if (remainder >= (u128{1} << (shift - 1))) ++hundredths;
    }
    const std::string fraction = Digits(hundredths % 100);
    number = Digits(hundredths / 100);
    number += decimalSymbol;
    number += (fraction.size() < 2 ? "0" : "") + fraction;
    if (hundredths == 0) negative = false;  // nothing left but zeros: no sign
  }
  return (negative ? "-" : "") + number + "%";
}

}  // namespace vd

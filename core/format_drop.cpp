// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format_drop.h"

#include <cstdint>

#include "core/bit_cast.h"
#include "core/uint128.h"

namespace vd {
namespace {

constexpr TUint128 One{0, 1};
constexpr TUint128 TenToThe18{0, 1'000'000'000'000'000'000};

// The quotient of any 128-bit value by divisor, and the remainder.
TUint128 DivMod(TUint128 value, std::uint64_t divisor, std::uint64_t& remainder) {
  std::uint64_t high = 0;
  const std::uint64_t hi = Div128By64({0, value.hi}, divisor, high);
  return {hi, Div128By64({high, value.lo}, divisor, remainder)};
}

std::string Digits(TUint128 value) {
  std::string out;
  do {
    std::uint64_t digit = 0;
    value = DivMod(value, 10, digit);
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(digit)));
  } while (!IsZero(value));
  return out;
}

// Eighteen significant digits, rounded to nearest (a tie cannot occur for a single this large),
// trailing zeros dropped: "d.ddd...E<exponent>".
std::string ExponentForm(TUint128 magnitude, std::string_view decimalSymbol) {
  const int exponent = static_cast<int>(Digits(magnitude).size()) - 1;
  // The digits below the eighteenth go; the first of them to go rounds.
  TUint128 rounded = magnitude;
  std::uint64_t dropped = 0;
  for (int i = exponent + 1 - 18; i > 0; --i) rounded = DivMod(rounded, 10, dropped);
  if (dropped >= 5) rounded = Add(rounded, One);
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
  const TUint128 whole = ShiftLeft({0, significand}, exponent);
  if (exponent >= 0 && whole >= TenToThe18) {
    number = ExponentForm(whole, decimalSymbol);
  } else {
    // Hundredths, rounded half away from zero on the magnitude.
    TUint128 hundredths{0, std::uint64_t{significand} * 100};
    if (exponent >= 0) {
      hundredths = ShiftLeft(hundredths, exponent);
    } else if (-exponent >= 64) {
      hundredths = {};  // below 2^-32: far from 0.005
    } else {
      const int shift = -exponent;
      const bool half = BitSet(hundredths, shift - 1);
      hundredths = ShiftRight(hundredths, shift);
      if (half) hundredths = Add(hundredths, One);
    }
    std::uint64_t cents = 0;
    const TUint128 units = DivMod(hundredths, 100, cents);
    const std::string fraction = Digits({0, cents});
    number = Digits(units);
    number += decimalSymbol;
    number += (fraction.size() < 2 ? "0" : "") + fraction;
    if (IsZero(hundredths)) negative = false;  // nothing left but zeros: no sign
  }
  return (negative ? "-" : "") + number + "%";
}

}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading field texts as numbers, and rounding to single precision.
//
// The decimal symbol is always a parameter (one character, UTF-8 encoded); the C library's
// locale plays no part, so the answers are the same whatever setlocale was called with.
//
// ReadDecimal accepts: spaces (character 32 only), at most one sign, a mantissa of digits with
// an optional decimal symbol (digits may be missing on either side, not on both unless the
// symbol is there), an optional exponent "e"/"E" with at most one sign and a value of 0..4999
// (no digits means 0), spaces, the end. The value is the TExtended nearest to the text, ties to
// even, for any number of digits; below the denormals it is zero.
//   ReadDecimal(" 0.85", ".") is 0.85 to 64 bits   ReadDecimal(".", ".") == 0
//   ReadDecimal("1e", ".") == 1
//   ReadDecimal("0,85", ".")  throws EConvertError "'0,85' is not a valid floating point value"
//   ReadDecimal("1e5000", ".") and ReadDecimal("1e4999", ".") throw (bad exponent, beyond range)
//
// TryReadInteger accepts: spaces, then either a sign and decimal digits within the int32 range,
// or one of "$", "x", "X", "0x", "0X" and hexadecimal digits with at most eight significant
// ones read as a two's-complement pattern; nothing after the digits.
//   TryReadInteger(" 100") == 100   TryReadInteger("$FFFFFFFF") == -1
//   TryReadInteger("100 "), ("12.5"), ("-$10"), ("2147483648") == std::nullopt
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/extended.h"

namespace vd {

TExtended ReadDecimal(std::string_view text, std::string_view decimalSymbol);

std::optional<std::int32_t> TryReadInteger(std::string_view text);

// RoundToSingle(TExtended), in core/extended.h: the nearest single, ties to even. A magnitude at
// or above the halfway point above the largest single, (2 - 2^-24) * 2^127, throws EOverflow; one
// below the smallest single quietly becomes a denormal or zero.

// A decimal field as a calculation takes it: read, then rounded to single precision. The two
// roundings are deliberate: "1.00000005960464477539062501" gives 1.0f, not the next single up.
float ReadSingle(std::string_view text, std::string_view decimalSymbol);

// A table text written for another decimal symbol: "0.44" with "," becomes "0,44".
std::string WithDecimalSymbol(std::string_view tableText, std::string_view decimalSymbol);

}  // namespace vd

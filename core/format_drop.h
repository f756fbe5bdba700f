// SPDX-License-Identifier: GPL-3.0-or-later
// The display text of a result: its exact binary value rounded half away from zero to two
// decimals, the decimal symbol between, "%" directly after, no padding, no thousands separators.
// A result that rounds to zero loses its sign. From 10^18 on, the exponent form: 18 significant
// digits, trailing zeros dropped.
//
//   FormatDropPercent(0.125f, ".")  == "0.13%"      FormatDropPercent(-0.001f, ".") == "0.00%"
//   FormatDropPercent(3.4921f, ",") == "3,49%"      FormatDropPercent(1e20f, ".") ==
//                                                   "1.00000002004087734E20%"
#pragma once

#include <string>
#include <string_view>

namespace vd {

std::string FormatDropPercent(float result, std::string_view decimalSymbol);

}  // namespace vd

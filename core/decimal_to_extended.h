// SPDX-License-Identifier: GPL-3.0-or-later
// The x87 double-extended value nearest to digits * 10^exponent, ties to even, computed exactly
// with integers for any number of digits: below the denormals it is a zero of the given sign,
// beyond the largest finite value std::nullopt.
//
//   NearestExtended(false, "1", 0)     == TExtendedBits{false, 0x3FFF, 0x8000000000000000}
//   NearestExtended(true, "0085", -2)  -> the value nearest to -0.85
//   NearestExtended(false, "2", 4932)  == std::nullopt
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/soft_extended.h"

namespace vd {

// digits holds '0' to '9' only; leading and trailing zeros are allowed.
std::optional<TExtendedBits> NearestExtended(bool negative, std::string_view digits,
                                             std::int64_t exponent);

}  // namespace vd

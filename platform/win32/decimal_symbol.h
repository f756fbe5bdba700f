// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vd::platform {

// The user's decimal symbol, by the rules of platform/decimal_symbol.h.
std::string ReadLocaleDecimalSymbol();

}  // namespace vd::platform

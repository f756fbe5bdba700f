// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/failures.h"

namespace vd {

EConvertError EConvertError::NotAFloat(std::string_view text) {
  constexpr std::string_view rest = " is not a valid floating point value";
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "'" + std::string(...).
  std::string message;
  message.reserve(text.size() + rest.size() + 2);
  message += '\'';
  message += text;
  message += '\'';
  message += rest;
  return EConvertError(message);
}

}  // namespace vd

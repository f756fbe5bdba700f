// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_fields.h"

#include "core/numbers.h"

namespace vd {

std::variant<TDropInput, TFieldStop> ReadDropFields(const TFieldTexts& fields,
                                                    std::string_view decimalSymbol) {
  TDropInput in{};
  in.K = ReadSingle(fields.lossCoefficient, decimalSymbol);
  in.cuR = ReadSingle(fields.cuR, decimalSymbol);
  in.cuX = ReadSingle(fields.cuX, decimalSymbol);
  in.alR = ReadSingle(fields.alR, decimalSymbol);
  in.alX = ReadSingle(fields.alX, decimalSymbol);
  in.c = ReadSingle(fields.powerFactor, decimalSymbol);
  const std::optional<std::int32_t> length = TryReadInteger(fields.length);
  if (!length) return TFieldStop::LengthNotWhole;
  const std::optional<std::int32_t> load = TryReadInteger(fields.load);
  if (!load) return TFieldStop::LoadNotWhole;
  in.L = *length;
  in.P = *load;
  return in;
}

}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_fields.h"

#include "core/numbers.h"

namespace vd {

namespace {

// The decimal reader gets each text together with a pointer to the field it fills, so a fallback
// can pick the matching table value. The order of these calls decides which failure surfaces
// first: a throw from a decimal field escapes before the length is looked at.
template <class TDecimal>
std::variant<TDropInput, TFieldStop> ReadInOrder(const TFieldTexts& fields, TDecimal&& decimal) {
  TDropInput in{};
  in.K = decimal(fields.lossCoefficient, &TDropInput::K);
  in.cuR = decimal(fields.cuR, &TDropInput::cuR);
  in.cuX = decimal(fields.cuX, &TDropInput::cuX);
  in.alR = decimal(fields.alR, &TDropInput::alR);
  in.alX = decimal(fields.alX, &TDropInput::alX);
  in.c = decimal(fields.powerFactor, &TDropInput::c);
  const std::optional<std::int32_t> length = TryReadInteger(fields.length);
  if (!length) return TFieldStop::LengthNotWhole;
  const std::optional<std::int32_t> load = TryReadInteger(fields.load);
  if (!load) return TFieldStop::LoadNotWhole;
  // L and P are set only after both texts read as whole numbers, so a stop never returns a partly
  // filled input.
  in.L = *length;
  in.P = *load;
  return in;
}

}  // namespace

std::variant<TDropInput, TFieldStop> ReadDropFields(const TFieldTexts& fields,
                                                    std::string_view decimalSymbol) {
  // The field pointer is ignored here. An empty text has no mantissa, so ReadSingle throws
  // EConvertError for it.
  return ReadInOrder(fields, [decimalSymbol](std::string_view text, float TDropInput::*) {
    return ReadSingle(text, decimalSymbol);
  });
}

std::variant<TDropInput, TFieldStop> ReadDropFields(const TFieldTexts& fields,
                                                    const TDropInput& table,
                                                    std::string_view decimalSymbol) {
  // table is captured by reference and is used only while this call runs.
  return ReadInOrder(fields, [&](std::string_view text, float TDropInput::*field) {
    return text.empty() ? table.*field : ReadSingle(text, decimalSymbol);
  });
}

}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
// The eight field texts of a calculation turned into its input, or the stop that ends it.
//
// The fields are read in this order, and the first that fails decides what the user is told:
//   1. loss coefficient, Cu R, Cu X, Al R, Al X, power factor: each by ReadSingle; a text that is
//      not a number throws EConvertError, one beyond single range EOverflow;
//   2. line length by TryReadInteger: not a whole number -> TFieldStop::LengthNotWhole;
//   3. load likewise -> TFieldStop::LoadNotWhole.
// So a bad decimal field is reported before a missing length, and a missing length before a
// missing load.
//
//   ReadDropFields({.powerFactor = "0.44", ..., .length = "100", .load = "1000"}, ".")
//       holds TDropInput{.c = 0.44f, ..., .L = 100, .P = 1000}
//   ReadDropFields({... .powerFactor = "abc" ... .length = ""}, ".")
//       throws EConvertError "'abc' is not a valid floating point value"
//   ReadDropFields({... .length = "12.5" ...}, ".") holds TFieldStop::LengthNotWhole
#pragma once

#include <string_view>
#include <variant>

#include "core/voltage_drop.h"

namespace vd {

struct TFieldTexts {
  std::string_view powerFactor;
  std::string_view lossCoefficient;
  std::string_view cuR;
  std::string_view cuX;
  std::string_view alR;
  std::string_view alX;
  std::string_view length;
  std::string_view load;
};

enum class TFieldStop { LengthNotWhole, LoadNotWhole };

std::variant<TDropInput, TFieldStop> ReadDropFields(const TFieldTexts& fields,
                                                    std::string_view decimalSymbol);

// As above, but an empty decimal field takes its value from `table`: the value that the table's
// text reads as, read once by a caller that would otherwise read the same texts again and again.
// The length and the load are read from their texts whatever they are.
std::variant<TDropInput, TFieldStop> ReadDropFields(const TFieldTexts& fields,
                                                    const TDropInput& table,
                                                    std::string_view decimalSymbol);

}  // namespace vd

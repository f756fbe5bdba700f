// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "core/failures.h"
#include "core/read_fields.h"

namespace vd {
namespace {

// The sodium-lamp example on 2.5 mm², as the choice handlers write it.
constexpr TFieldTexts WorkedExample{.powerFactor = "0.44",
                                    .lossCoefficient = "1.0",
                                    .cuR = "8.2432",
                                    .cuX = "0.1020",
                                    .alR = "13.888",
                                    .alX = "0.1020",
                                    .length = "100",
                                    .load = "1000"};

// What a reading ends in, as one text: the failure's message, the stop, or "input".
std::string Outcome(const TFieldTexts& fields, std::string_view point) {
  // Folds three endings into one string. A TFieldStop becomes its name, a TDropInput becomes
  // "input", and any Exception, whether EConvertError or EOverflow, becomes its message.
  try {
    const auto read = ReadDropFields(fields, point);
    if (const auto* stop = std::get_if<TFieldStop>(&read)) {
      return *stop == TFieldStop::LengthNotWhole ? "length not whole" : "load not whole";
    }
    return "input";
  } catch (const Exception& failure) {
    return failure.Message();
  }
}

// The fields are declared with the power factor first, but they are read in the order loss
// coefficient, Cu R, Cu X, Al R, Al X, power factor, length, load. Each row therefore breaks the
// next field after a good prefix. Decimal fields throw, while whole-number fields end in a stop
// instead. Empty length and load texts matter only once every decimal field has passed.
TEST(ReadDropFields, TheFirstFieldInReadingOrderDecides) {
  const struct {
    const char* tag;
    TFieldTexts fields;
    std::string outcome;
  } cases[] = {
      // clang-format off
      {"all fields good", WorkedExample, "input"},
      {"loss coefficient before the conductor values", {"x", "k", "r", "r", "r", "r", "", ""}, "'k' is not a valid floating point value"},
      {"Cu R before Cu X", {"x", "1", "r", "s", "t", "u", "", ""}, "'r' is not a valid floating point value"},
      {"Cu X before Al R", {"x", "1", "1", "s", "t", "u", "", ""}, "'s' is not a valid floating point value"},
      {"Al R before Al X", {"x", "1", "1", "1", "t", "u", "", ""}, "'t' is not a valid floating point value"},
      {"Al X before the power factor", {"x", "1", "1", "1", "1", "u", "", ""}, "'u' is not a valid floating point value"},
      {"power factor before the length", {"x", "1", "1", "1", "1", "1", "", ""}, "'x' is not a valid floating point value"},
      {"an empty power factor", {"", "1", "1", "1", "1", "1", "100", "1000"}, "'' is not a valid floating point value"},
      {"overflow in a decimal field before the length", {"1e39", "1", "1", "1", "1", "1", "", ""}, "Floating point overflow"},
      {"length before the load", {"1", "1", "1", "1", "1", "1", "12.5", ""}, "length not whole"},
      {"a length with a trailing space", {"1", "1", "1", "1", "1", "1", "100 ", "1000"}, "length not whole"},
      {"load last", {"1", "1", "1", "1", "1", "1", "100", "1e3"}, "load not whole"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Outcome(c.fields, "."), c.outcome);
  }
}

TEST(ReadDropFields, EachTextReachesItsInput) {
  // "$10" is hex and reaches L as 16. " -7" shows that a leading space is allowed in the load.
  const TFieldTexts fields{"0,5", "1,5", "2,5", "3,5", "4,5", "5,5", "$10", " -7"};
  const TDropInput in = std::get<TDropInput>(ReadDropFields(fields, ","));
  EXPECT_EQ(in.c, 0.5f);
  EXPECT_EQ(in.K, 1.5f);
  EXPECT_EQ(in.cuR, 2.5f);
  EXPECT_EQ(in.cuX, 3.5f);
  EXPECT_EQ(in.alR, 4.5f);
  EXPECT_EQ(in.alX, 5.5f);
  EXPECT_EQ(in.L, 16);
  EXPECT_EQ(in.P, -7);
  // The table texts are written with "." and are no numbers under another symbol.
  EXPECT_EQ(Outcome(WorkedExample, ","), "'1.0' is not a valid floating point value");
}

}  // namespace
}  // namespace vd

// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/failures.h"
#include "core/numbers.h"

namespace vd {
namespace {

struct DecimalCase {
  const char* text;
  std::optional<long double> value;  // nullopt: not a number
};

TEST(ReadDecimal, AcceptsExactlyTheNumberForms) {
  const DecimalCase cases[] = {
      {" 0.85", 0.85L},
      {"0.85 ", 0.85L},
      {"   12   ", 12.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {".", 0.0L},
      {"1e", 1.0L},
      {"1e+", 1.0L},
      {"1E+2", 100.0L},
      {"1e-2", 0.01L},
      {"2.5e0004999", std::nullopt},  // beyond the extended range
      {"1e4932", 1e4932L},
      {"0.001e4933", 1e4930L},
      {"1e-4999", 0.0L},  // too small: zero, quietly
      {"+1", 1.0L},
      {"-0.5", -0.5L},
      {"-.", -0.0L},
      {"000123.4500", 123.45L},
      {"13.888", 13.888L},
      {"0,85", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 000", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"\t1", std::nullopt},
      {"1\t", std::nullopt},
      {"0x10", std::nullopt},
      {"$10", std::nullopt},
      {"INF", std::nullopt},
      {"nan", std::nullopt},
      {"e5", std::nullopt},
      {"1e5000", std::nullopt},
      {"1e2.5", std::nullopt},
      {"1e+-2", std::nullopt},
      {"1ee2", std::nullopt},
      {"1,000", std::nullopt},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    if (c.value) {
      EXPECT_EQ(ReadDecimal(c.text, "."), *c.value);
      EXPECT_EQ(std::signbit(ReadDecimal(c.text, ".")), std::signbit(*c.value));
    } else {
      EXPECT_THROW(ReadDecimal(c.text, "."), EConvertError);
    }
  }
}

TEST(ReadDecimal, UsesTheDecimalSymbolItIsGiven) {
  EXPECT_EQ(ReadDecimal("0,85", ","), 0.85L);
  EXPECT_EQ(ReadDecimal("1٫5", "٫"), 1.5L);  // Arabic decimal separator, two bytes in UTF-8
  EXPECT_THROW(ReadDecimal("0.85", ","), EConvertError);
}

TEST(ReadDecimal, MessageHoldsTheTextUnchanged) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {"abc", "'abc' is not a valid floating point value"},
      {"", "'' is not a valid floating point value"},
      {" 1.2.3 ", "' 1.2.3 ' is not a valid floating point value"},
      {"电压", "'电压' is not a valid floating point value"},
      {"0.44\0abc"sv, "'0.44\0abc' is not a valid floating point value"sv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    try {
      ReadDecimal(c.text, ".");
      ADD_FAILURE() << "no failure";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ReadDecimal, IsCorrectlyRoundedToLongDouble) {
  // Halfway between 1 and the next long double, and a hair either side of it.
  EXPECT_EQ(ReadDecimal("1.0000000000000000000542101086242752217003726400434970855712890625", "."),
            1.0L);
  EXPECT_EQ(ReadDecimal("1.0000000000000000000542101086242752217003726400434970855712890626", "."),
            1.0L + 0x1p-63L);
  EXPECT_EQ(ReadDecimal("0.1", "."), 0.1L);
}

TEST(ReadSingle, RoundsTwiceOnPurpose) {
  const struct {
    const char* tag;
    const char* text;
    float value;
  } cases[] = {
      // The long double nearest to the text is the exact midpoint, then ties go to even.
      {"just above a midpoint", "1.00000005960464477539062501", 1.0f},
      {"just below a midpoint", "1.00000017881393432617187499", 1.0f + 0x1p-22f},
      {"table text", "0.44", 0.44f},
      {"table text", "13.888", 13.888f},
      {"largest single", "3.40282346638528859811704183484516925440e38", 0x1.fffffep127f},
      {"denormal", "1e-45", 0x1p-149f},
      {"below the smallest denormal", "1e-46", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.text);
    EXPECT_EQ(ReadSingle(c.text, "."), c.value);
  }
}

TEST(RoundToSingle, OverflowsFromTheHalfwayPointAboveTheLargestSingle) {
  constexpr long double halfway = 0x1.ffffffp+127L;
  EXPECT_EQ(RoundToSingle(std::nextafter(halfway, 0.0L)), 0x1.fffffep127f);
  EXPECT_EQ(RoundToSingle(-std::nextafter(halfway, 0.0L)), -0x1.fffffep127f);
  EXPECT_THROW(RoundToSingle(halfway), EOverflow);
  EXPECT_THROW(RoundToSingle(-halfway), EOverflow);
  EXPECT_THROW(ReadSingle("1e300", "."), EOverflow);
  EXPECT_STREQ(EOverflow().what(), "Floating point overflow");
}

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(TryReadInteger, AcceptsExactlyTheWholeNumberForms) {
  const IntegerCase cases[] = {
      {"100", 100},
      {" 100", 100},
      {"   -5", -5},
      {"+7", 7},
      {"$64", 100},
      {"x64", 100},
      {"X64", 100},
      {"0x64", 100},
      {"0X64", 100},
      {"$ff", 255},
      {"0007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-0000000002147483648", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$0000000000FFFFFFFF", -1},
      {"0", 0},
      {"-0", 0},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"100 ", std::nullopt},
      {"12.5", std::nullopt},
      {"1e2", std::nullopt},
      {"-$10", std::nullopt},
      {"+0x10", std::nullopt},
      {"$-1", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$g", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"\t5", std::nullopt},
      {"1,000", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    EXPECT_EQ(TryReadInteger(c.text), c.value);
  }
}

TEST(WithDecimalSymbol, ReplacesThePointOnly) {
  EXPECT_EQ(WithDecimalSymbol("0.44", ","), "0,44");
  EXPECT_EQ(WithDecimalSymbol("13.888", "٫"), "13٫888");
  EXPECT_EQ(WithDecimalSymbol("10", ","), "10");
  EXPECT_EQ(ReadSingle(WithDecimalSymbol("0.44", ","), ","), 0.44f);
}

}  // namespace
}  // namespace vd

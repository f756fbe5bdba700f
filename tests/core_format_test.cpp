// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/bit_cast.h"
#include "core/format_drop.h"

namespace vd {
namespace {

// Decimal string arithmetic: add one unit at the last digit of a digit string.
std::string Increment(std::string digits) {
  // Walks from the last digit: each 9 becomes 0 and carries, and the first other digit is raised
  // and ends it. "129" gives "130"; "99" carries out to "100".
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// An independent oracle: glibc prints a long double's exact decimal expansion (a single has at
// most 149 fraction digits), and the rounding is done here on the digit string.
std::string Oracle(float value) {
  // 512 bytes hold the largest single's 39 integer digits, the point and 160 fraction digits.
  char buffer[512];
  // The magnitude is printed; the sign is restored from signbit, and in fixed form only when the
  // rounded text is not all zeros.
  std::snprintf(buffer, sizeof buffer, "%.160Lf", std::fabs(static_cast<long double>(value)));
  const std::string exact = buffer;
  std::size_t point = 0;
  while (point < exact.size() && exact[point] >= '0' && exact[point] <= '9') ++point;
  std::string whole = exact.substr(0, point);
  const std::string fraction = exact.substr(point + 1);  // the locale's point, whatever it is
  const bool negative = std::signbit(value);

  // From 19 integer digits, i.e. from 10^18 up, the text takes exponent form with 18 significant
  // digits, rounded half up on the 19th. 2^63 = 9223372036854775808 keeps 922337203685477580, and
  // its 19th digit, 8, raises it to ...581: 9.22337203685477581E18%.
  if (whole.size() >= 19) {
    std::string digits = whole.substr(0, 18);
    int exponent = static_cast<int>(whole.size()) - 1;
    if (whole[18] >= '5') digits = Increment(digits);
    // A carry to 19 digits, as from eighteen 9s, raises the exponent by one; the trailing zeros
    // then reduce the digits to 1.
    if (digits.size() > 18) ++exponent;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    out += '%';
    return out;
  }
  // Fixed form keeps the integer digits and two fraction digits, rounded half up on the third.
  // 0.125f gives "012" with third digit 5, hence "013" and "0.13%"; -0.004f gives "000", which
  // drops the sign.
  std::string kept = whole + fraction.substr(0, 2);
  if (fraction[2] >= '5') kept = Increment(kept);
  const std::string integer = kept.substr(0, kept.size() - 2);
  const std::string decimals = kept.substr(kept.size() - 2);
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  // Leading zeros are stripped, and an integer part of only zeros prints as 0.
  const std::size_t firstDigit = integer.find_first_not_of('0');
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for chained +.
  std::string out = negative && !zero ? "-" : "";
  out += firstDigit == std::string::npos ? "0" : integer.substr(firstDigit);
  out += '.';
  out += decimals;
  out += '%';
  return out;
}

// Hexadecimal and nine significant digits, enough to tell any two singles apart, for failure
// traces.
std::string Hex(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a (%.9g)", static_cast<double>(value),
                static_cast<double>(value));
  return buffer;
}

TEST(FormatDropPercent, NamedCases) {
  const struct {
    const char* tag;
    float value;
    const char* text;
  } cases[] = {
      {"zero", 0.0f, "0.00%"},
      {"negative zero loses its sign", -0.0f, "0.00%"},
      {"one eighth rounds half away", 0.125f, "0.13%"},
      {"three eighths", 0.375f, "0.38%"},
      {"just below 100 rounds up", 99.999f, "100.00%"},
      {"wider than five characters", 12345.678f, "12345.68%"},
      {"negative keeps its sign", -1.2345f, "-1.23%"},
      {"negative that rounds to zero", -0.004f, "0.00%"},
      {"single nearest to 4.995 lies below it", 4.995f, "4.99%"},
      {"just below 5", std::nextafter(5.0f, 0.0f), "5.00%"},
      {"smallest denormal", std::numeric_limits<float>::denorm_min(), "0.00%"},
      {"largest below 10^18", 999999984306749440.0f, "999999984306749440.00%"},
      {"first at 10^18", 1000000053026226176.0f, "1.00000005302622618E18%"},
      {"about 10^20", 1e20f, "1.00000002004087734E20%"},
      {"a power of two with trailing zeros", 0x1p64f, "1.84467440737095516E19%"},
      {"largest single", std::numeric_limits<float>::max(), "3.4028234663852886E38%"},
      {"negative exponent form", -1e20f, "-1.00000002004087734E20%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + Hex(c.value));
    EXPECT_EQ(FormatDropPercent(c.value, "."), c.text);
  }
}

TEST(FormatDropPercent, DropsTrailingZerosInExponentForm) {
  // 2^100 = 1267650600228229401496703205376: its 18 digits end in 0, which is dropped.
  EXPECT_EQ(FormatDropPercent(0x1p100f, ","), "1,2676506002282294E30%");
  // 2^63 = 9223372036854775808 rounds up at the 18th digit.
  EXPECT_EQ(FormatDropPercent(0x1p63f, "."), "9.22337203685477581E18%");
  EXPECT_EQ(FormatDropPercent(1e30f, "."), "1.00000001504746622E30%");
}

TEST(FormatDropPercent, UsesTheDecimalSymbolItIsGiven) {
  EXPECT_EQ(FormatDropPercent(3.4921f, ","), "3,49%");
  EXPECT_EQ(FormatDropPercent(-0.5f, "٫"), "-0٫50%");
}

// Compares with the oracle and stops at the first difference, so a fault reports one value.
template <class EachValue>
void ExpectOracleFor(EachValue&& eachValue) {
  // After the first mismatch later values are skipped, though the generator still runs to its end.
  bool failed = false;
  eachValue([&](float value) {
    if (failed) return;
    const std::string expected = Oracle(value);
    const std::string actual = FormatDropPercent(value, ".");
    if (actual != expected) {
      ADD_FAILURE() << Hex(value) << ": " << actual << " != " << expected;
      failed = true;
    }
  });
}

TEST(FormatDropPercent, ExhaustiveAroundEveryTiePointUpTo1000) {
  ExpectOracleFor([](auto&& check) {
    for (int k = 0; k < 100000; ++k) {
      // The ties (2k+1)/200, from 0.005 to 999.995, are worked out in long double and rounded to
      // the nearest single; that single, its neighbours on both sides and all their negatives are
      // checked.
      const float tie = static_cast<float>((2.0L * k + 1) / 200.0L);
      for (float candidate : {std::nextafter(tie, 0.0f), tie, std::nextafter(tie, 2000.0f)}) {
        check(candidate);
        check(-candidate);
      }
    }
  });
}

TEST(FormatDropPercent, RandomSampleOfAllSingles) {
  ExpectOracleFor([](auto&& check) {
    // Uniform 32-bit patterns cover every exponent and both signs; infinities and NaNs are
    // skipped.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 300000; ++i) {
      const float value = BitCast<float>(bits(random));
      if (std::isfinite(value)) check(value);
    }
  });
}

}  // namespace
}  // namespace vd

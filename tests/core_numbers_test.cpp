// SPDX-License-Identifier: GPL-3.0-or-later
#include <locale.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/decimal_to_extended.h"
#include "core/failures.h"
#include "core/numbers.h"
#include "core/uint128.h"

namespace vd {
namespace {

// Only the top bit is set. In the extended format this is the explicit integer bit, which every
// normal significand has and which Encoded below checks to tell normals from denormals.
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

// A positive extended value built from its biased exponent and its 64-bit significand. For
// example, exponent 0x3FFF with significand Top is 1.0, the value `one` below.
constexpr TExtendedBits Ext(std::uint16_t exponent, std::uint64_t significand) {
  return {false, exponent, significand};
}

constexpr TExtendedBits Negative(TExtendedBits bits) {
  bits.negative = true;
  return bits;
}

// Prints sign, exponent and significand as fixed-width hex, so a failed EXPECT_EQ shows both sides
// bit for bit. For example, `one` prints as "+3FFF:8000000000000000", which is 23 characters and
// fits the buffer.
std::string Describe(TExtendedBits x) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%c%04X:%016llX", x.negative ? '-' : '+', x.exponent,
                static_cast<unsigned long long>(x.significand));
  return buffer;
}

// Reads with "." as the decimal symbol and compares through Describe's text. It throws
// EConvertError whenever ReadDecimal does.
std::string ReadBits(std::string_view text) {
  return Describe(ExtendedBitsOf(ReadDecimal(text, ".")));
}

// zero is value-initialised, so it is positive with exponent 0 and significand 0.
constexpr TExtendedBits zero{}, one = Ext(0x3FFF, Top);

struct DecimalCase {
  const char* text;
  std::optional<TExtendedBits> value;  // nullopt: not a number
};

// Each row with a value must read to exactly those bits, and each nullopt row must throw
// EConvertError. Spaces may surround the number, but tabs may not. The point may lead, trail or
// stand alone. An exponent letter may end the text or have only a sign after it. Hex, INF, nan and
// digit grouping are all rejected.
TEST(ReadDecimal, AcceptsExactlyTheNumberForms) {
  const DecimalCase cases[] = {
      {" 0.85", Ext(0x3FFE, 0xD99999999999999A)},
      {"0.85 ", Ext(0x3FFE, 0xD99999999999999A)},
      {"   12   ", Ext(0x4002, 0xC000000000000000)},
      {".5", Ext(0x3FFE, Top)},
      {"5.", Ext(0x4001, 0xA000000000000000)},
      {".", zero},
      {"1e", one},
      {"1e+", one},
      {"1E+2", Ext(0x4005, 0xC800000000000000)},
      {"1e-2", Ext(0x3FF8, 0xA3D70A3D70A3D70A)},
      {"2.5e0004999", std::nullopt},  // beyond the extended range
      {"1e4932", Ext(0x7FFE, 0xD72CB2A95C7EF6CD)},
      {"0.001e4933", Ext(0x7FF8, 0x89B634E7456FFA1D)},
      {"1e-4999", zero},  // too small: zero, quietly
      {"+1", one},
      {"-0.5", Negative(Ext(0x3FFE, Top))},
      {"-.", Negative(zero)},
      {"000123.4500", Ext(0x4005, 0xF6E6666666666666)},
      {"13.888", Ext(0x4002, 0xDE353F7CED916873)},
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
    // Names the text, so that a failing row can be told apart from the others.
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    if (c.value) {
      EXPECT_EQ(ReadBits(c.text), Describe(*c.value));
    } else {
      EXPECT_THROW(ReadDecimal(c.text, "."), EConvertError);
    }
  }
}

// The decimal symbol is a string and not a char, so the two-byte UTF-8 separator works. Once ","
// is the symbol, a point is no longer accepted.
TEST(ReadDecimal, UsesTheDecimalSymbolItIsGiven) {
  EXPECT_EQ(ExtendedBitsOf(ReadDecimal("0,85", ",")), Ext(0x3FFE, 0xD99999999999999A));
  // Arabic decimal separator, two bytes in UTF-8
  EXPECT_EQ(ExtendedBitsOf(ReadDecimal("1٫5", "٫")), Ext(0x3FFF, 0xC000000000000000));
  EXPECT_THROW(ReadDecimal("0.85", ","), EConvertError);
}

// The quoted text must keep its spaces, UTF-8 bytes and an embedded NUL. The sv literals carry the
// NUL and the bytes after it, where a plain char pointer would stop at it.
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
      // Reached only if ReadDecimal returned instead of throwing.
      ADD_FAILURE() << "no failure";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ReadDecimal, IsCorrectlyRoundedToLongDouble) {
  // Halfway between 1 and the next extended value, and a hair either side of it.
  const std::string halfway = "1.0000000000000000000542101086242752217003726400434970855712890625";
  // Ties go to even. The significand of 1 is Top, which is even, so the exact midpoint 1 + 2^-64
  // stays at 1.
  EXPECT_EQ(ReadBits(halfway), Describe(one));
  // Changing the final 5 to 6 puts the text above the midpoint, so it rounds up to Top | 1.
  EXPECT_EQ(ReadBits(halfway.substr(0, halfway.size() - 1) + "6"), Describe(Ext(0x3FFF, Top | 1)));
  // Changing the final 5 to 49999 puts the text just below the midpoint, so it rounds down to 1.
  EXPECT_EQ(ReadBits(halfway.substr(0, halfway.size() - 1) + "49999"), Describe(one));
  // Only the last of twenty thousand digits tells that the text lies above the midpoint.
  EXPECT_EQ(ReadBits(halfway + std::string(20000, '0') + "1"), Describe(Ext(0x3FFF, Top | 1)));
  EXPECT_EQ(ReadBits("0.1"), Describe(Ext(0x3FFB, 0xCCCCCCCCCCCCCCCD)));
}

// Checks the two edges of the range. At the top, the midpoint above the largest value would round
// to even, that is upward, so it throws. At the bottom, the smallest normal is exponent 1 with
// significand Top, denormals have exponent 0, and exactly half of the smallest denormal sinks to
// zero. The long texts show that thousands of digits still read: 4998 zeros after the point give
// zero, and 4934 nines throw.
TEST(ReadDecimal, ReachesTheEndsOfTheRange) {
  const struct {
    const char* tag;
    std::string text;
    std::optional<TExtendedBits> value;
  } cases[] = {
      {"the largest value", "1.18973149535723176502e4932", Ext(0x7FFE, ~std::uint64_t{0})},
      {"just below the midpoint above it", "1.189731495357231765053511e4932",
       Ext(0x7FFE, ~std::uint64_t{0})},
      {"the midpoint above the largest", "1.1897314953572317650535116e4932", std::nullopt},
      {"the smallest normal", "3.36210314311209350626e-4932", Ext(1, Top)},
      {"a denormal", "1e-4940", Ext(0, 0x0000000663278E62)},
      {"the smallest denormal", "3.6451995318824746025e-4951", Ext(0, 1)},
      {"just above half of it", "1.822599765941237301265e-4951", Ext(0, 1)},
      {"just below half of it", "1.822599765941237301264e-4951", zero},
      {"far below, written long", "0." + std::string(4998, '0') + "1e-1", zero},
      {"beyond, written long", std::string(4934, '9'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    if (c.value) {
      EXPECT_EQ(ReadBits(c.text), Describe(*c.value));
    } else {
      EXPECT_THROW(ReadDecimal(c.text, "."), EConvertError);
    }
  }
}

#if defined(VD_X87_LONG_DOUBLE) && defined(__GLIBC__)
// glibc's strtold, exact for the x87 format, read with "." whatever locale the test runs under.
long double Strtold(const std::string& text) {
  // Built once and kept in a static. The locale that main may install through VD_TEST_LOCALE
  // therefore never changes how the reference parses.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(text.c_str(), nullptr, c);
}
#endif

// A decimal big number of the test's own, for the exact texts of binary midpoints.
class TDecimalNumber {
 public:
  // Stores the value in base-10^9 limbs, lowest first. A value of zero leaves no limbs.
  explicit TDecimalNumber(std::uint64_t value) {
    for (; value != 0; value /= Base) limbs_.push_back(static_cast<std::uint32_t>(value % Base));
  }
  // Each limb is below 10^9 < 2^30 and the factor is below 2^32. The product is then below 2^62,
  // so adding the carry still fits in 64 bits.
  void Multiply(std::uint64_t factor) {  // factor < 2^32
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t p = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(p % Base);
      carry = p / Base;
    }
    for (; carry != 0; carry /= Base) limbs_.push_back(static_cast<std::uint32_t>(carry % Base));
  }
  // Multiplies by base^n. Here chunk must equal base^chunkExponent and stay below 2^32. It applies
  // whole chunks first, then single factors. For example, base 2 with chunks of 2^31 and n = 70
  // gives two chunk steps and then eight doublings.
  void MultiplyByPower(std::uint64_t base, std::uint64_t chunk, int chunkExponent, int n) {
    for (; n >= chunkExponent; n -= chunkExponent) Multiply(chunk);
    for (; n > 0; --n) Multiply(base);
  }
  // Adds one without carrying. It is called only right after doubling, so the lowest limb is even
  // and at most 999999998, and adding one cannot reach the base.
  void AddOneToEven() { ++limbs_.front(); }
  // The top limb is printed as it is, and each lower limb is padded to nine digits. For example,
  // limbs {5, 12} give "12000000005".
  std::string Digits() const {
    std::string out = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      out += std::string(9 - limb.size(), '0') + limb;
    }
    return out;
  }

 private:
  // Nine decimal digits per limb keep each limb within a uint32 and make padding in Digits simple.
  static constexpr std::uint64_t Base = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// The exact text of (2m + 1) * 2^(e - 1), the midpoint between m * 2^e and (m + 1) * 2^e, or of a
// number a hair above (nudge 1) or below (nudge -1) it.
std::string MidpointText(std::uint64_t m, int e, int nudge) {
  // Together with the two calls below, this turns number into 2m + 1.
  TDecimalNumber number(m);
  number.Multiply(2);
  number.AddOneToEven();
  // The midpoint is an integer here. Nudging up appends ".1". Nudging down subtracts one with a
  // borrow and appends ".9", for example "1000" becomes "0999.9". The leading zero is left for the
  // reader to accept.
  if (e - 1 >= 0) {
    number.MultiplyByPower(2, std::uint64_t{1} << 31, 31, e - 1);
    std::string digits = number.Digits();
    if (nudge > 0) return digits + ".1";
    if (nudge == 0) return digits;
    std::size_t last = digits.size() - 1;
    for (; digits[last] == '0'; --last) digits[last] = '9';
    --digits[last];
    return digits + ".9";
  }
  // (2m + 1) * 5^places is odd times a power of five, so it ends in 5. With m = 1 and e = 0 this
  // gives 15 and "1.5". A nudge down gives "1.49", and a nudge up gives "1.51".
  const int places = 1 - e;  // (2m + 1) * 5^places / 10^places
  // Here 1220703125 is 5^13, which stays below the 2^32 limit on factors.
  number.MultiplyByPower(5, 1220703125, 13, places);
  std::string digits = number.Digits();  // ends in 5
  if (nudge < 0) digits.back() = '4';
  if (nudge != 0) digits += nudge > 0 ? "1" : "9";
  // Counts the digits after the point, one more when a nudge digit was appended. Short results are
  // padded with zeros after "0.".
  const std::size_t fraction = static_cast<std::size_t>(places) + (nudge != 0 ? 1 : 0);
  if (digits.size() > fraction) return digits.insert(digits.size() - fraction, ".");
  return "0." + std::string(fraction - digits.size(), '0') + digits;
}

// m * 2^e, where m has 64 bits or e is the denormals' exponent.
TExtendedBits Encoded(std::uint64_t m, int e) {
  // A significand without its top bit is written as a denormal with exponent 0. Otherwise the top
  // bit weighs 2^63, so the biased exponent is e + 63 + 16383. For example, m = Top with e = -63
  // gives 0x3FFF, which is 1.0.
  if ((m >> 63) == 0) return {false, 0, m};
  return {false, static_cast<std::uint16_t>(e + 63 + 16383), m};
}

TEST(ReadDecimal, TakesMidpointsToEvenAndTheirNeighboursToTheNearerValue) {
  // A fixed seed, so every run reads the same texts.
  std::mt19937_64 random(4931);
  struct Case {
    std::uint64_t m;
    int e;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 200; ++i) {  // near 1
    cases.push_back(
        {(random() | Top) - 2 * (random() % 2), -200 + static_cast<int>(random() % 300)});
  }
  // Subtracting 2 keeps m + 1 below 2^64, so rounding up never moves into the next exponent.
  for (int i = 0; i < 12; ++i) {  // anywhere in the range
    cases.push_back({(random() | Top) - 2, -16445 + static_cast<int>(random() % 32700)});
  }
  // These values of m stay below 2^63 - 1, so both m and m + 1 are denormals at the denormals'
  // exponent.
  for (int i = 0; i < 3; ++i) cases.push_back({(random() >> 1) - 1, -16445});  // denormals
  // Rounding up carries Top - 1 into Top, which Encoded gives exponent 1, the smallest normal.
  cases.push_back({Top - 1, -16445});               // the largest denormal and the smallest normal
  cases.push_back({~std::uint64_t{0} - 1, 16319});  // the two largest values
  for (const Case& c : cases) {
    for (int nudge : {-1, 0, 1}) {
      const std::string text = MidpointText(c.m, c.e, nudge);
      SCOPED_TRACE("m " + std::to_string(c.m) + " e " + std::to_string(c.e) + " nudge " +
                   std::to_string(nudge) + ": " + text.substr(0, 80));
      // A text above the midpoint rounds up and one below rounds down. The exact midpoint goes to
      // the even neighbour, which is up only when m is odd.
      const bool up = nudge > 0 || (nudge == 0 && (c.m & 1) != 0);
      EXPECT_EQ(ReadBits(text), Describe(Encoded(c.m + (up ? 1 : 0), c.e)));
#if defined(VD_X87_LONG_DOUBLE) && defined(__GLIBC__)
      EXPECT_EQ(ReadBits(text), Describe(X87Bits(Strtold(text))));
#endif
    }
  }
}

#if defined(VD_X87_LONG_DOUBLE) && defined(__GLIBC__)
// glibc's strtold is exact for the x87 format: it is the reference, on random texts of every
// length and exponent.
TEST(ReadDecimal, AgreesWithGlibcStrtold) {
  std::mt19937_64 random(1216);
  for (int i = 0; i < 100000; ++i) {
    std::string digits;
    // One text in eight is long, up to 3000 digits. The rest have at most 40.
    const std::size_t length = random() % 8 == 0 ? random() % 3000 + 1 : random() % 40 + 1;
    for (std::size_t k = 0; k < length; ++k) digits += static_cast<char>('0' + random() % 10);
    // A quarter of the texts get a run of up to 29 zeros inside the digits.
    if (random() % 4 == 0) digits.insert(random() % length, std::string(random() % 30, '0'));
    // Exponents near 0 half of the time, for the short texts' own path.
    const int exponent = random() % 2 == 0 ? static_cast<int>(random() % 10001) - 5000
                                           : static_cast<int>(random() % 81) - 40;
    const std::string text = digits + "e" + std::to_string(exponent);
    SCOPED_TRACE(text);
    const long double reference = Strtold(text);
    // An infinite reference, or an exponent beyond ±4999, means ReadDecimal must throw, as
    // "1e5000" does in the first table.
    if (std::isinf(reference) || std::abs(exponent) > 4999) {
      EXPECT_THROW(ReadDecimal(text, "."), EConvertError);
    } else {
      // ASSERT stops at the first mismatch, so a fault is not reported 100000 times.
      ASSERT_EQ(ReadBits(text), Describe(X87Bits(reference)));
    }
  }
}
#endif

// ReadSingle rounds twice, first to the nearest long double and then to float. This is why the
// first two rows land on the even float and not on the one nearer the text. Texts from the tables
// must still give the float literal of the same text.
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

// The halfway significand is 24 ones followed by the half bit. Rounding to even would take it up
// past the largest float, so it throws EOverflow for either sign, while one unit below gives the
// largest float. "1e300" reads as a long double but overflows at the float step.
TEST(RoundToSingle, OverflowsFromTheHalfwayPointAboveTheLargestSingle) {
  constexpr TExtendedBits halfway = Ext(0x3FFF + 127, 0xFFFFFF8000000000);
  constexpr TExtendedBits below = Ext(0x3FFF + 127, 0xFFFFFF7FFFFFFFFF);
  EXPECT_EQ(RoundToSingle(ExtendedFromBits(below)), 0x1.fffffep127f);
  EXPECT_EQ(RoundToSingle(ExtendedFromBits(Negative(below))), -0x1.fffffep127f);
  EXPECT_THROW(RoundToSingle(ExtendedFromBits(halfway)), EOverflow);
  EXPECT_THROW(RoundToSingle(ExtendedFromBits(Negative(halfway))), EOverflow);
  EXPECT_THROW(ReadSingle("1e300", "."), EOverflow);
  EXPECT_STREQ(EOverflow().what(), "Floating point overflow");
}

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

// Returns nullopt instead of throwing. Only leading spaces are allowed, and a sign only before
// decimal digits. The hex forms $, x, X, 0x and 0X take no sign, and they may fill all 32 bits and
// wrap, as $FFFFFFFF gives -1. Leading zeros never count toward the limits.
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

// Multi-byte symbols work, a text without a point is unchanged, and the output reads back under
// the same symbol.
TEST(WithDecimalSymbol, ReplacesThePointOnly) {
  EXPECT_EQ(WithDecimalSymbol("0.44", ","), "0,44");
  EXPECT_EQ(WithDecimalSymbol("13.888", "٫"), "13٫888");
  EXPECT_EQ(WithDecimalSymbol("10", ","), "10");
  EXPECT_EQ(ReadSingle(WithDecimalSymbol("0.44", ","), ","), 0.44f);
}

// A caller's broken precondition stops the builds with tests at its check, which it names.
TEST(CorePreconditionsDeathTest, ABrokenPreconditionStopsAtItsCheck) {
#if GTEST_HAS_DEATH_TEST
  std::uint64_t rest = 0;
  EXPECT_DEATH(Div128By64({1, 0}, 1, rest), "precondition broken: n.hi < d")
      << "a quotient beyond 64 bits";
  EXPECT_DEATH(Div128By64({0, 1}, 0, rest), "precondition broken: n.hi < d") << "by zero";
  // NearestExtended takes bare digits, so a point or a sign breaks its check.
  EXPECT_DEATH(NearestExtended(false, "1.5", 0), "precondition broken: digits.find_first_not_of")
      << "a point among the digits";
  EXPECT_DEATH(NearestExtended(false, "-1", 0), "precondition broken: digits.find_first_not_of")
      << "a sign";
#else
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

}  // namespace
}  // namespace vd

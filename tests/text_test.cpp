// SPDX-License-Identifier: GPL-3.0-or-later
// The texts and rules that the window and the schedule program share.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/decimal_symbol.h"
#include "text/gb18030.h"
#include "text/message_text.h"
#include "text/utf.h"

namespace vd::text {
namespace {

// DecimalSymbolFrom takes the locale's decimal point as UTF-32 and gives it back as UTF-8. The
// cases show that it keeps only the first character. It falls back to "." when that character is
// missing, is a digit of any script, a space, a tab, a direction mark, a sign or an exponent
// letter, or is not a Unicode scalar value.
TEST(DecimalSymbolFrom, TheFirstCharacterWhenItCanSeparateAFraction) {
  const struct {
    const char* tag;
    std::u32string point;
    std::string symbol;
  } cases[] = {
      {"point", U".", "."},
      {"comma", U",", ","},
      {"Arabic decimal separator", U"\u066B", "\u066B"},
      {"a symbol beyond the basic plane", U"\U0001F4A1", "\U0001F4A1"},
      {"only the first of two", U",.", ","},
      {"none", U"", "."},
      {"an ASCII digit", U"7", "."},
      {"an Arabic-Indic digit", U"\u0663", "."},
      {"a full-width digit", U"\uFF11", "."},
      {"a space", U" ", "."},
      {"a no-break space", U"\u00A0", "."},
      {"a narrow no-break space", U"\u202F", "."},
      {"a tab", U"\t", "."},
      {"a right-to-left mark", U"\u200F", "."},
      {"a minus sign", U"-", "."},
      {"a plus sign", U"+", "."},
      {"an exponent letter", U"e", "."},
      {"a capital exponent letter", U"E", "."},
      {"a lone surrogate", std::u32string(1, char32_t{0xD800}), "."},
      {"beyond Unicode", std::u32string(1, char32_t{0x110000}), "."},
  };
  // SCOPED_TRACE adds the tag to any failure in this pass, and EXPECT_EQ lets the loop go on, so
  // one run reports every case that breaks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(DecimalSymbolFrom(c.point), c.symbol);
  }
}

// The cases accept a single character: ".", ",", the Arabic decimal separator and the full-width
// comma. They refuse an empty string, two characters, a digit, a space, a minus and a byte that is
// not UTF-8.
TEST(IsDecimalSymbol, OneCharacterThatTheLocaleRuleWouldKeep) {
  const struct {
    const char* symbol;
    bool accepted;
  } cases[] = {
      {".", true},   {",", true},  {"\u066B", true}, {"，", true}, {"", false},
      {",,", false}, {"5", false}, {" ", false},     {"-", false}, {"\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(IsDecimalSymbol(c.symbol), c.accepted);
  }
}

// The cases follow one rule: a full stop is added only when the last character's code is above
// that of '.'. So "x1" and the Chinese and emoji endings gain one, while '!', ')', ',', '-', a
// space, an apostrophe, NUL and '.' itself do not, and an empty message stays empty.
TEST(ErrorBoxText, AFullStopAfterALastCharacterAboveIt) {
  const struct {
    // A std::string keeps the embedded NUL of the last case, which is built with an explicit
    // length so that it is not cut at the NUL.
    std::string message;
    std::string text;
  } cases[] = {
      {"Floating point overflow", "Floating point overflow."},
      {"", ""},
      {"x!", "x!"},
      {"x)", "x)"},
      {"x,", "x,"},
      {"x-", "x-"},
      {"x ", "x "},
      {"x.", "x."},
      {"x1", "x1."},
      {"'a'", "'a'"},
      {"数据", "数据."},
      {"a\U0001F4A1", "a\U0001F4A1."},
      {std::string("a\0", 2), std::string("a\0", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ErrorBoxText(c.message), c.text);
  }
}

// A lone carriage return and a CR LF pair each become one line feed. A tab pads with spaces to the
// next multiple of eight characters, so "ab\tc" gets six spaces and "12345678\tc" gets a full
// eight, which puts 'c' at column 16.
TEST(DialogText, LineBreaksAndTabs) {
  const struct {
    const char* tag;
    std::string text;
    std::string shown;
  } cases[] = {
      {"carriage returns", "  哈哈\r\r数据不足", "  哈哈\n\n数据不足"},
      {"a pair is one break", "a\r\nb\nc", "a\nb\nc"},
      {"a tab to the next eighth column", "ab\tc", "ab      c"},
      {"a tab on a column of eight", "12345678\tc", "12345678        c"},
      {"columns count characters, not bytes", "数据\tc", "数据      c"},
      {"a line break starts the columns again", "abc\n\tc", "abc\n        c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(DialogText(c.text), c.shown);
  }
}

// The quoted part runs from the first apostrophe to the last, so an apostrophe inside stays in it.
// It is wrapped in FSI…PDI when it holds a bidi control, a right-to-left or Arabic letter, an
// Arabic number character or a direction mark. Isolates left open inside get an extra PDI, and
// stray PDIs get an extra FSI, so the wrapper stays balanced.
TEST(IsolateQuoted, AFieldTextThatCanReorderTheLineKeepsToItsOwnDirection) {
  using namespace std::string_literals;
  // U+2068 and U+2069 are Unicode's FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE.
  const std::string fsi = "\u2068", pdi = "\u2069";
  const struct {
    const char* tag;
    std::string message;
    std::string shown;
  } cases[] = {
      // clang-format off
      {"a right-to-left override", "'\u202E0.44' is b", "'" + fsi + "\u202E0.44" + pdi + "' is b"},
      {"a left-to-right embedding", "'\u202Aab' is b", "'" + fsi + "\u202Aab" + pdi + "' is b"},
      {"a pop of a formatting", "'a\u202C' is b", "'" + fsi + "a\u202C" + pdi + "' is b"},
      {"a right-to-left mark", "'\u200F0.44' is b", "'" + fsi + "\u200F0.44" + pdi + "' is b"},
      {"a Hebrew letter (R)", "'\u05D0' is b", "'" + fsi + "\u05D0" + pdi + "' is b"},
      {"an Arabic letter (AL)", "'\u0628' is b", "'" + fsi + "\u0628" + pdi + "' is b"},
      {"a Thaana letter (AL)", "'a\u0780' is b", "'" + fsi + "a\u0780" + pdi + "' is b"},
      {"an Arabic presentation form (AL)", "'\uFEB1' is b", "'" + fsi + "\uFEB1" + pdi + "' is b"},
      {"an Adlam letter beyond the basic plane (R)", "'\U0001E900' is b", "'" + fsi + "\U0001E900" + pdi + "' is b"},
      {"an Arabic-Indic digit (AN)", "'\u0663' is b", "'" + fsi + "\u0663" + pdi + "' is b"},
      {"the Arabic decimal separator (AN)", "'1\u066B5' is b", "'" + fsi + "1\u066B5" + pdi + "' is b"},
      {"the Arabic letter mark", "'\u061C1' is b", "'" + fsi + "\u061C1" + pdi + "' is b"},
      {"apostrophe inside", "'\u05D0'b' is c", "'" + fsi + "\u05D0'b" + pdi + "' is c"},
      {"an isolate left open inside", "'" + fsi + "a' is b", "'" + fsi + fsi + "a" + pdi + pdi + "' is b"},
      {"an isolate closed too often inside", "'" + pdi + "a' is b", "'" + fsi + fsi + pdi + "a" + pdi + "' is b"},
      {"a right-to-left isolate left open", "'\u2067a' is b", "'" + fsi + "\u2067a" + pdi + pdi + "' is b"},
      {"a NUL inside", "'\u05D0\0abc' is b"s, "'" + fsi + "\u05D0\0abc"s + pdi + "' is b"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(IsolateQuoted(c.message), c.shown);
  }
}

// These texts have nothing inside the quote that can reorder the line, or have no quoted part at
// all, so the result must equal the input byte for byte; a left-to-right mark alone does not
// trigger wrapping.
TEST(IsolateQuoted, APlainTextStandsAsTheMessageHasIt) {
  using namespace std::string_literals;
  const struct {
    const char* tag;
    std::string message;
  } cases[] = {
      {"letters", "'abc' is not a valid floating point value."},
      {"empty quote", "'' is b"},
      {"apostrophe inside", "'a'b' is c"},
      {"a NUL inside", "'0.44\0abc' is b"s},
      {"Chinese", "'数据' is b"},
      {"Greek and Cyrillic", "'αβ жз' is b"},
      {"a left-to-right mark", "'\u200E0.44' is b"},
      {"a full-width digit and an emoji", "'\uFF11\U0001F4A1' is b"},
      {"a zero-width joiner and a no-break space", "'a\u200D\u00A0b' is b"},
      {"a right-to-left letter outside the quote", "'abc' is \u05D0"},
      {"no quote", "Floating point overflow."},
      {"a lone apostrophe", "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(IsolateQuoted(c.message), c.message);
  }
}

// ValidUtf8Prefix counts the bytes before the first ill-formed sequence; "a汉字" is 1+3+3 = 7 bytes,
// and a NUL counts as valid. RepairedUtf8 gives one U+FFFD for each byte of an overlong,
// surrogate, out-of-range or cut sequence.
TEST(Utf, WellFormedOrRepairedBothWays) {
  using namespace std::string_literals;
  struct Case {
    std::string name, bytes;
    std::size_t validPrefix;
    std::string repaired;
  };
  const std::vector<Case> cases = {
      {"ASCII and Chinese", "a汉字", 7, "a汉字"},
      {"a stray byte",
       "ab\xFF"s
       "c",
       2, "ab\uFFFDc"},
      {"an overlong slash", "\xC0\xAF", 0, "\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", 0, "\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a cut character", "x\xE6\xB1", 1, "x\uFFFD\uFFFD"},
      {"a NUL", "a\0b"s, 3, "a\0b"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidUtf8Prefix(c.bytes), c.validPrefix);
    EXPECT_EQ(RepairedUtf8(c.bytes), c.repaired);
    // The counted UTF-16 length must match the length of a real conversion, for broken input too.
    EXPECT_EQ(Utf16Length(c.bytes), Utf16FromUtf8(c.bytes).size());
  }
  // 'a' and 汉 are one UTF-16 unit each and the emoji is a surrogate pair, which makes 4.
  EXPECT_EQ(Utf16Length("a汉\U0001F600"), 4u);
  EXPECT_EQ(DecodeUtf16(u"\U0001F600x").code, U'\U0001F600');
  // A lone low surrogate consumes just its own unit, so decoding can go on with the next one.
  EXPECT_EQ(DecodeUtf16(u"\xDE00x").length, 1u) << "a lone low surrogate is one unit";
  EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8("a汉\U0001F600")), "a汉\U0001F600");
  EXPECT_EQ(Utf16FromUtf8("\U0001F600"), std::u16string(u"\xD83D\xDE00"));
  // An unpaired high surrogate becomes U+FFFD, and the following 'x' is kept.
  EXPECT_EQ(Utf8FromUtf16(u"\xD800x"), "\uFFFDx");
  // SingleCharacter gives a code point only when the string holds exactly one character, whatever
  // its byte length.
  EXPECT_EQ(SingleCharacter("，"), U'，');
  EXPECT_EQ(SingleCharacter("ab"), std::nullopt);
  EXPECT_EQ(CodePoints("a\xFF汉"), U"a\uFFFD汉");
}

// The probe converts one four-byte sequence from the case table. It succeeds only where the
// converter knows GB18030's four-byte codes, and this decides which cases run.
TEST(Gb18030, BothWaysByTheSystemsConverter) {
  using namespace std::string_literals;
  // Wine has GBK only, which lacks GB18030's four-byte codes and differs from it in a few.
  const bool gb18030 = Utf8FromGb18030("\x81\x35\xFE\x32").has_value();
  struct Case {
    std::string name, utf8, gb18030;
    bool inGbk;
  };
  const std::vector<Case> cases = {
      {"ASCII", "a,1", "a,1", true},
      {"two bytes", "高压钠灯", "\xB8\xDF\xD1\xB9\xC4\xC6\xB5\xC6", true},
      {"the euro sign", "€", "\xA2\xE3", false},
      {"four bytes in the BMP", "ẞ", "\x81\x35\xFE\x32", false},
      {"beyond the BMP", "\U0001F600", "\x94\x39\xFC\x36", false},
  };
  for (const Case& c : cases) {
    // Cases outside GBK are skipped on GBK-only converters; the others still run both ways.
    if (!gb18030 && !c.inGbk) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Gb18030FromUtf8(c.utf8), c.gb18030);
    EXPECT_EQ(Utf8FromGb18030(c.gb18030), c.utf8);
  }
  // Strict decoding gives nullopt for a lead byte cut off at the end or for a byte that starts no
  // character, rather than partial text.
  EXPECT_EQ(Utf8FromGb18030("\xB8"), std::nullopt);
  EXPECT_EQ(Utf8FromGb18030("a\xFF"
                            "b"),
            std::nullopt);
  // The first two bytes decode to 高, and each of the two bytes left over gives one U+FFFD.
  EXPECT_EQ(RepairedUtf8FromGb18030("\xB8\xDF\xFF\xB8"), "高\uFFFD\uFFFD");
  // The skip comes after the fixed checks, so they still count on GBK-only systems; only the
  // full-plane round trip needs GB18030.
  if (!gb18030) GTEST_SKIP() << "the system's converter has GBK only";
  // Every character of the Basic Multilingual Plane has a form, and reads back from it; the
  // private-use codes are left out, where converters follow different editions.
  for (char32_t code = 0x80; code < 0x10000; code += 97) {
    // The range skipped covers the surrogates, which have no UTF-8 form, and the private-use area
    // up to U+F8FF. The loop's step of 97 samples the plane rather than visiting every code.
    if (code >= 0xD800 && code < 0xF900) continue;
    const std::string utf8 = EncodeUtf8(code);
    // ASSERT stops at the first code that fails and prints it in hex, so one mismatch does not
    // flood the log.
    ASSERT_EQ(Utf8FromGb18030(Gb18030FromUtf8(utf8)), utf8)
        << "U+" << std::hex << static_cast<std::uint32_t>(code);
  }
}

// The way to GB18030 takes text that is UTF-8 already; the builds with tests stop at anything
// else, also where the bytes are not the first ones.
TEST(Gb18030DeathTest, TheWayThereTakesWellFormedUtf8Only) {
#if GTEST_HAS_DEATH_TEST
  for (const char* bad : {"\xFF", "高\xB8", "\xED\xA0\x80", "a\xC0\xAF"}) {
    SCOPED_TRACE(bad);
    // EXPECT_DEATH runs the call in a child process and matches what it writes to stderr against
    // the text as a regular expression.
    EXPECT_DEATH(Gb18030FromUtf8(bad), "precondition broken: IsValidUtf8");
  }
#else
  // Without death-test support the test reports a skip rather than a pass.
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

}  // namespace
}  // namespace vd::text

// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's rules that every platform shares.
#include <string>

#include <gtest/gtest.h>

#include "platform/decimal_symbol.h"
#include "platform/message_text.h"

namespace vd::platform {
namespace {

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(DecimalSymbolFrom(c.point), c.symbol);
  }
}

TEST(ErrorBoxText, AFullStopAfterALastCharacterAboveIt) {
  const struct {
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

TEST(IsolateQuoted, TheFieldTextKeepsToItsOwnDirection) {
  using namespace std::string_literals;
  const std::string fsi = "\u2068", pdi = "\u2069";
  const struct {
    const char* tag;
    std::string message;
    std::string shown;
  } cases[] = {
      // clang-format off
      {"quoted text", "'a' is b", "'" + fsi + "a" + pdi + "' is b"},
      {"empty quote", "'' is b", "'" + fsi + pdi + "' is b"},
      {"apostrophe inside", "'a'b' is c", "'" + fsi + "a'b" + pdi + "' is c"},
      {"a right-to-left override inside", "'\u202E0.44' is b", "'" + fsi + "\u202E0.44" + pdi + "' is b"},
      {"an isolate left open inside", "'" + fsi + "a' is b", "'" + fsi + fsi + "a" + pdi + pdi + "' is b"},
      {"an isolate closed too often inside", "'" + pdi + "a' is b", "'" + fsi + fsi + pdi + "a" + pdi + "' is b"},
      {"a NUL inside", "'0.44\0abc' is b"s, "'" + fsi + "0.44\0abc"s + pdi + "' is b"},
      {"no quote", "Floating point overflow.", "Floating point overflow."},
      {"a lone apostrophe", "'", "'"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(IsolateQuoted(c.message), c.shown);
  }
}

}  // namespace
}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The escaping that every text of the book, the page and the workbook goes through: each kind
// on the characters that tell them apart, and JSON's strings.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "schedule/formats/markup.h"

namespace vd::schedule {
namespace {

using namespace std::string_literals;

TEST(Markup, EachKindOfXmlEscaping) {
  const struct {
    const char* tag;
    std::string text;
    std::string html;
    std::string excel;
    std::optional<std::string> plain;  // none for the characters that Plain must not be given
  } cases[] = {
      {"XML's characters", "a&b<c>\"d\"", "a&amp;b&lt;c&gt;&quot;d&quot;",
       "a&amp;b&lt;c&gt;&quot;d&quot;", "a&amp;b&lt;c&gt;&quot;d&quot;"},
      {"an apostrophe", "it's", "it&#39;s", "it's", "it's"},
      {"line breaks and a tab", "a\nb\rc\td", "a&#10;b&#13;c\td", "a\nb_x000D_c\td", "a\nb\rc\td"},
      {"NUL", "a\0b"s, "a&lt;NUL&gt;b", "a_x0000_b", std::nullopt},
      {"other control characters", "\x01\x1F\x7F", "\uFFFD\uFFFD\x7F", "_x0001__x001F_\x7F",
       std::nullopt},
      {"what reads as Excel's escape", "_x0041_ _xabcd_ _x00 _x004G_ _",
       "_x0041_ _xabcd_ _x00 _x004G_ _", "_x005F_x0041_ _x005F_xabcd_ _x00 _x004G_ _",
       "_x0041_ _xabcd_ _x00 _x004G_ _"},
      {"U+FFFE and U+FFFF", "a\uFFFEb\uFFFF", "a\uFFFEb\uFFFF", "a_xFFFE_b_xFFFF_", std::nullopt},
      {"bytes that are not UTF-8", "a\xFF<\xC3", "a\uFFFD&lt;\uFFFD", "a\uFFFD&lt;\uFFFD",
       "a\uFFFD&lt;\uFFFD"},
      {"Chinese and symbols as they are", "高压钠灯 ΔU% √ —", "高压钠灯 ΔU% √ —",
       "高压钠灯 ΔU% √ —", "高压钠灯 ΔU% √ —"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(XmlEscaped(c.text, TXmlEscaping::Html), c.html);
    EXPECT_EQ(XmlEscaped(c.text, TXmlEscaping::Excel), c.excel);
    if (c.plain) {
      EXPECT_EQ(XmlEscaped(c.text, TXmlEscaping::Plain), *c.plain);
    }
  }
  std::string out = "<t>";
  AppendXmlEscaped(out, "x<y", TXmlEscaping::Excel);
  EXPECT_EQ(out, "<t>x&lt;y");
}

TEST(Markup, JsonStrings) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\schedules", R"("C:\\schedules")"},
      {"a\nb\r\t\x1F\0"s, R"("a\u000ab\u000d\u0009\u001f\u0000")"},
      {"列 'note' 未用于计算\x7F", "\"列 'note' 未用于计算\x7F\""},
      {"<&>/", R"("<&>/")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

}  // namespace
}  // namespace vd::schedule

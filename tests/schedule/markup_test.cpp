// SPDX-License-Identifier: GPL-3.0-or-later
// The escaping that every text of the book, the page and the workbook goes through: each kind
// on the characters that tell them apart, JSON's strings, and the elements written with them.
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "schedule/formats/markup.h"

namespace vd::schedule {
namespace {

using namespace std::string_literals;

// Each case gives one input and the expected output for each escaping. Html writes line breaks and
// the apostrophe as character references, NUL as "&lt;NUL&gt;" and other C0 controls as U+FFFD.
// Excel keeps \n and tab but writes \r and other controls as _xHHHH_. It also escapes the
// underscore of any complete _xHHHH_ as _x005F_, leaving incomplete or non-hex ones like "_x004G_"
// as they are. Bytes that are not UTF-8 become U+FFFD.
TEST(Markup, EachKindOfXmlEscaping) {
  const struct {
    const char* tag;
    std::string text;
    std::string html;
    std::string excel;
    // None marks inputs that Plain must not be given, so the loop tests only Html and Excel for
    // them.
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
      {"an escape at the end, and one cut short", "a_x0041_|_x004", "a_x0041_|_x004",
       "a_x005F_x0041_|_x004", "a_x0041_|_x004"},
      {"other characters that start as U+FFFE does", "\uFF01\uFFFD\uFFBE", "\uFF01\uFFFD\uFFBE",
       "\uFF01\uFFFD\uFFBE", "\uFF01\uFFFD\uFFBE"},
      {"references side by side", "<<&&>>", "&lt;&lt;&amp;&amp;&gt;&gt;",
       "&lt;&lt;&amp;&amp;&gt;&gt;", "&lt;&lt;&amp;&amp;&gt;&gt;"},
      {"U+FFFE and U+FFFF", "a\uFFFEb\uFFFF", "a\uFFFEb\uFFFF", "a_xFFFE_b_xFFFF_", std::nullopt},
      {"bytes that are not UTF-8", "a\xFF<\xC3", "a\uFFFD&lt;\uFFFD", "a\uFFFD&lt;\uFFFD",
       std::nullopt},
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
  // AppendXmlEscaped appends after what the string already holds, leaving "<t>" untouched.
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

// Each writer's output whole: where the lines break, which attributes are left out, and that
// texts and attribute values are escaped each in their own kind.
TEST(Markup, TheWriterEscapesTextsAndValuesEachInItsKind) {
  // An attribute whose value is nullopt is left out. TLayout::Lines ends each tag or element with
  // a newline, and the other cases, which give no layout, write none. An element with empty text
  // still gets open and close tags. In the sheet, texts use Excel's escaping and attributes Plain,
  // so "_x0041_" stays in the name while \r in the text becomes _x000D_.
  const struct {
    const char* tag;
    TMarkupStyle style;
    std::function<void(TMarkupWriter&)> write;
    std::string written;
  } cases[] = {
      {"a chart, a line each",
       {.text = TXmlEscaping::Html, .attributes = TXmlEscaping::Html, .layout = TLayout::Lines},
       [](TMarkupWriter& svg) {
         svg.Open("svg", {{"viewBox", "0 0 480 240"}, {"role", "img"}});
         svg.Empty("line", {{"x1", "0"}, {"stroke-dasharray", std::nullopt}, {"y1", "-2.5"}});
         svg.Element("text", {{"x", "4"}}, "R & X");
         svg.Element("text", {}, "");
         svg.Close();
       },
       "<svg viewBox=\"0 0 480 240\" role=\"img\">\n<line x1=\"0\" y1=\"-2.5\"/>\n"
       "<text x=\"4\">R &amp; X</text>\n<text></text>\n</svg>\n"},
      {"HTML: quotes and a line break in a value",
       {.text = TXmlEscaping::Html, .attributes = TXmlEscaping::Html},
       [](TMarkupWriter& html) {
         html.Open("p", {{"title", "\"a\"\n'b'"}});
         html.Text("x<y ");
         html.Element("strong", {}, "3.49%");
         html.Close();
       },
       "<p title=\"&quot;a&quot;&#10;&#39;b&#39;\">x&lt;y <strong>3.49%</strong></p>"},
      {"a sheet: Excel's escapes in the texts only",
       {.text = TXmlEscaping::Excel, .attributes = TXmlEscaping::Plain},
       [](TMarkupWriter& xml) {
         xml.Open("row", {{"r", "1"}});
         xml.Open("c", {{"r", "A1"}, {"s", std::nullopt}, {"t", "inlineStr"}});
         xml.Open("is");
         xml.Element("t", {{"xml:space", "preserve"}}, " a\rb_x0041_ ");
         xml.Close();
         xml.Close();
         xml.Empty("sheet", {{"name", "_x0041_ & 'x'"}});
         xml.Close();
       },
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> "
       "a_x000D_b_x005F_x0041_ </t></is></c><sheet name=\"_x0041_ &amp; 'x'\"/></row>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Starting with "before " shows the writer appends to the string instead of replacing it.
    std::string out = "before ";
    TMarkupWriter writer(out, c.style);
    c.write(writer);
    EXPECT_EQ(out, "before " + c.written);
  }
}

}  // namespace
}  // namespace vd::schedule

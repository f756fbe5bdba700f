// SPDX-License-Identifier: GPL-3.0-or-later
// Texts put into XML, HTML and JSON, and elements written with them, so that every text and
// attribute value the formats write is escaped here and nowhere else.
//
// XML's escaping comes in three kinds, as the readers of each output want it; Html and Excel
// first turn bytes that are not UTF-8 into U+FFFD:
//   Html   & < > " ' as references; a line break as one (&#10;, &#13;), so that a text stays on
//          its line; NUL as "<NUL>"; every other control character but tab as U+FFFD
//   Excel  & < > " as references; a control character but tab and line feed, U+FFFE, U+FFFF, and
//          an underscore that would read as such an escape, in Excel's _xHHHH_
//   Plain  & < > " as references and nothing else, for UTF-8 that holds no character XML
//          refuses (names and numbers, a sheet's name made fit for Excel): the caller sees to it
//
//   XmlEscaped("<a href='x'>", TXmlEscaping::Html) == "&lt;a href=&#39;x&#39;&gt;"
//   XmlEscaped("a\rb_x0041_", TXmlEscaping::Excel) == "a_x000D_b_x005F_x0041_"
//   JsonString("say \"hi\"\n") == R"("say \"hi\"\u000a")"
//
// A TMarkupWriter appends elements to a string, their names and attribute values as given, the
// values and texts escaped; an attribute without a value is left out. Each call writes whole
// tags, so the caller may add markup of its own between calls. In the Lines layout each start
// tag of Open, each Empty and Element, and each end tag ends its line:
//   std::string svg;
//   TMarkupWriter writer(svg, {.text = TXmlEscaping::Html, .attributes = TXmlEscaping::Html,
//                              .layout = TLayout::Lines});
//   writer.Open("svg", {{"viewBox", "0 0 480 240"}});
//   writer.Empty("line", {{"x1", "0"}, {"stroke-dasharray", std::nullopt}});
//   writer.Element("text", {{"x", "4"}}, "R & X");
//   writer.Close();
//       svg == "<svg viewBox=\"0 0 480 240\">\n<line x1=\"0\"/>\n<text x=\"4\">R &amp; X</text>\n"
//              "</svg>\n"
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::schedule {

enum class TXmlEscaping { Html, Excel, Plain };

void AppendXmlEscaped(std::string& out, std::string_view text, TXmlEscaping escaping);
std::string XmlEscaped(std::string_view text, TXmlEscaping escaping);

// The text as a JSON string, quotes included: " and \ after a backslash, the control characters
// as \u00hh; every other byte as it is, so the text must be UTF-8 already.
std::string JsonString(std::string_view text);

struct TAttribute {
  std::string_view name;
  std::optional<std::string_view> value;
};

enum class TLayout { Inline, Lines };

struct TMarkupStyle {
  TXmlEscaping text = TXmlEscaping::Html;
  TXmlEscaping attributes = TXmlEscaping::Html;
  TLayout layout = TLayout::Inline;
};

class TMarkupWriter {
 public:
  TMarkupWriter(std::string& out, TMarkupStyle style) : out_(out), style_(style) {}
  TMarkupWriter(const TMarkupWriter&) = delete;
  TMarkupWriter& operator=(const TMarkupWriter&) = delete;

  // <name a="v">, closed by Close(); the name is kept by view until then.
  void Open(std::string_view name, std::initializer_list<TAttribute> attributes = {});
  // <name a="v"/>
  void Empty(std::string_view name, std::initializer_list<TAttribute> attributes = {});
  // <name a="v">text</name>, on one line.
  void Element(std::string_view name, std::initializer_list<TAttribute> attributes,
               std::string_view text);
  void Text(std::string_view text);
  // The end tag of the innermost element still open; there must be one.
  void Close();

 private:
  void StartTag(std::string_view name, std::initializer_list<TAttribute> attributes);
  void EndLine();

  std::string& out_;
  TMarkupStyle style_;
  std::vector<std::string_view> open_;
};

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// Texts put into XML, HTML and JSON, so that every text and attribute value the formats write
// is escaped here and nowhere else.
//
// XML's escaping comes in three kinds, as the readers of each output want it; each first turns
// bytes that are not UTF-8 into U+FFFD:
//   Html   & < > " ' as references; a line break as one (&#10;, &#13;), so that a text stays on
//          its line; NUL as "<NUL>"; every other control character but tab as U+FFFD
//   Excel  & < > " as references; a control character but tab and line feed, U+FFFE, U+FFFF, and
//          an underscore that would read as such an escape, in Excel's _xHHHH_
//   Plain  & < > " as references and nothing else, for a text that holds no character XML
//          refuses (a sheet's name, made fit for Excel)
//
//   XmlEscaped("<a href='x'>", TXmlEscaping::Html) == "&lt;a href=&#39;x&#39;&gt;"
//   XmlEscaped("a\rb_x0041_", TXmlEscaping::Excel) == "a_x000D_b_x005F_x0041_"
//   JsonString("say \"hi\"\n") == R"("say \"hi\"\u000a")"
#pragma once

#include <string>
#include <string_view>

namespace vd::schedule {

enum class TXmlEscaping { Html, Excel, Plain };

void AppendXmlEscaped(std::string& out, std::string_view text, TXmlEscaping escaping);
std::string XmlEscaped(std::string_view text, TXmlEscaping escaping);

// The text as a JSON string, quotes included: " and \ after a backslash, the control characters
// as \u00hh; every other byte as it is, so the text must be UTF-8 already.
std::string JsonString(std::string_view text);

}  // namespace vd::schedule

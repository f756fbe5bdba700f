// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book's sheets: what a reviewer reads on them, that they agree with the
// schedule's own results, that they parse as XML whatever the row holds, and the numbers they
// show reading back through the core.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml.hpp>

#include "core/numbers.h"
#include "core/tables.h"
#include "schedule/engine/book.h"
#include "schedule/engine/schedule.h"
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/markup.h"

namespace vd::schedule {
namespace {

using TFields = std::vector<std::string>;

// Splits on every delimiter, with no quoting, and starts from one empty field. An empty line
// therefore gives one empty field, and "a,,b" gives three fields. A trailing delimiter gives a
// trailing empty field, so "WL1;高压钠灯;2.5;100;1000;;;;" gives nine fields, one for each name in
// Columns.
TFields Split(std::string_view line, char delimiter = ',') {
  TFields fields(1);
  for (const char ch : line) {
    if (ch == delimiter) {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  return fields;
}

// The whole sheet as XML, closing tags checked; fails the test where it is not.
struct TParsed {
  // Owns the characters the parse runs over. rapidxml parses in place, and the document's names
  // and values point into this buffer, so it is declared before the document and is built first.
  std::vector<char> text;
  rapidxml::xml_document<> document;

  explicit TParsed(const std::string& sheet) : text(sheet.begin(), sheet.end()) {
    // rapidxml reads up to a terminating zero, which the copied sheet does not have.
    text.push_back('\0');
    try {
      // Beyond well-formedness, this flag makes every end tag name its start tag, so a mismatched
      // close such as <td></tr> is reported.
      document.parse<rapidxml::parse_validate_closing_tags>(text.data());
    } catch (const rapidxml::parse_error& error) {
      // A non-fatal failure: the test goes on with whatever was parsed, and the first 40
      // characters from the point of error are shown as context.
      ADD_FAILURE() << "not well-formed: " << error.what() << " at '"
                    << std::string(error.where<char>()).substr(0, 40) << "'";
    }
  }
};

// Visits every element below the node depth-first, each parent before its children and siblings in
// document order. Data and other non-element nodes are skipped but not descended into. The
// callable is passed on by reference, so a lambda's captures collect across the whole tree.
template <class TVisit>
void EachElement(const rapidxml::xml_node<>* node, TVisit&& visit) {
  for (const rapidxml::xml_node<>* child = node->first_node(); child;
       child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    visit(*child);
    EachElement(child, visit);
  }
}

// A missing attribute and an empty one both give the empty string. Callers compare against
// non-empty values, so the two never need telling apart.
std::string Attribute(const rapidxml::xml_node<>& node, const char* name) {
  const rapidxml::xml_attribute<>* attribute = node.first_attribute(name);
  return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The four results that the schedule itself writes for the row.
std::vector<std::string> ScheduleResults(const std::string& header, const std::string& row,
                                         const TBookOptions& options) {
  // The header and the row make a two-line input, so the schedule computes exactly one record, the
  // same one the sheet is built from.
  std::istringstream in(header + "\n" + row + "\n");
  std::ostringstream out;
  std::ostringstream log;
  TScheduleOptions run;
  // The decimal symbol and the limit are taken from the sheet's options so that both sides write
  // their numbers alike. The semicolon matches the reader below.
  run.decimalSymbol = options.decimalSymbol;
  run.delimiter = ';';
  run.limit = options.limit;
  RunSchedule(in, out, log, run);
  std::istringstream written(out.str());
  TCsvReader reader(written, ';');
  TCsvRecord record;
  // The first record read is the header. Its width is kept because the result columns are counted
  // back from the end of each record.
  reader.Next(record);
  const std::size_t width = record.fields.size();
  reader.Next(record);
  // The result columns are the last OutputColumns.size() fields of the data record, and the four
  // drops are the first four of them. The cast is only for iterator arithmetic.
  const auto first = record.fields.begin() + static_cast<long>(width - OutputColumns.size());
  return {first, first + 4};
}

// The nine input columns the sheet tests use. The last four (power factor, copper R, aluminium X,
// limit) may be left empty, in which case the tables or the run supply the value.
constexpr std::string_view Columns =
    "circuit;luminaire;cross_section;length_m;load_w;power_factor;cu_r;al_x;limit_pct";

// Each sheet against what a reviewer must find on it, what must not be there, and the schedule's
// four results, which every computed sheet shows as its formulas' results.
TEST(BookSheet, ShowsTheInputsTheFormulaTheResultsAndTheVerdicts) {
  // Each case is a row, with its decimal symbol and the run's limit. present lists texts that must
  // appear in the sheet and absent lists texts that must not. In the worked example: √(1 − 0.44²)
  // · 0.102 ≈ 0.0916, and 8.2432 · 0.44 ≈ 3.627, giving a sum of 3.7187. Times 200 · 1000 · 1 ·
  // 100 this is about 7.437e7. Divided by 48400000 · 0.44 = 21296000, that is 3.49%. The
  // three-phase case uses 100 and 144795200, which gives 0.58%.
  const struct {
    const char* tag;
    const char* row;
    const char* symbol;
    float limit;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"worked example: sodium lamp 2.5 mm2",
       "WL1;高压钠灯;2.5;100;1000;;;;",
       ".",
       DropLimitPercent,
       {"电压降计算书 · WL1", "第 2 行",
        "铜线 · 单相：</span>ΔU% = (√(1 − 0.44²) · 0.102 + 8.2432 · 0.44) · 200 · 1000 · 1 · 100 "
        "÷ (48400000 · 0.44) = <strong>3.49%</strong>",
        "铝线 · 单相：</span>ΔU% = (√(1 − 0.44²) · 0.102 + 13.888 · 0.44) · 200 · 1000 · 1 · 100 "
        "÷ (48400000 · 0.44) = <strong>5.82%</strong>",
        "铜线 · 三相：</span>ΔU% = (√(1 − 0.44²) · 0.102 + 8.2432 · 0.44) · 100 · 1000 · 1 · 100 "
        "÷ (144795200 · 0.44) = <strong>0.58%</strong>",
        "铝线 · 三相：</span>ΔU% = (√(1 − 0.44²) · 0.102 + 13.888 · 0.44) · 100 · 1000 · 1 · 100 "
        "÷ (144795200 · 0.44) = <strong>0.97%</strong>",
        "<tr><td>铜线 · 单相</td><td>3.49%</td><td><span class=\"vd-ok\">合格</span></td>"
        "<td>2.5</td><td>143</td></tr>",
        "<tr><td>铝线 · 单相</td><td>5.82%</td><td><span class=\"vd-high\">超限</span></td>"
        "<td>4.0</td><td>85</td></tr>",
        "<tr><td>铜线 · 三相</td><td>0.58%</td><td><span class=\"vd-ok\">合格</span></td>"
        "<td>1.5</td><td>856</td></tr>",
        "<tr><td>铝线 · 三相</td><td>0.97%</td><td><span class=\"vd-ok\">合格</span></td>"
        "<td>2.5</td><td>513</td></tr>",
        "<td>铜线电阻 R (Ω/km)</td><td><span class=\"vd-empty\">（未填）</span></td><td>8.2432</td>"
        "<td>程序表格：导线截面 2.5 mm² 一行</td>",
        "<td>功率因数 cosφ</td><td><span class=\"vd-empty\">（未填）</span></td><td>0.44</td>"
        "<td>程序表格：灯具类型 高压钠灯 一行</td>",
        "<td>允许压降 (%)</td><td><span class=\"vd-empty\">（未填）</span></td><td>5</td>"
        "<td>全表统一</td>",
        "<td>单相 220 V</td><td>200</td><td>48400000",
        "<td>三相四线 380/220 V</td><td>100</td><td>144795200", "判定（允许压降 5%）",
        "压降等于或大于允许值即为超限"},
       {"vd-error"}},
      {"overrides: the row's power factor, copper R and aluminium X, and its own limit",
       "WL2;高压钠灯;2.5;100;1000;0.9;10;0.2;3",
       ".",
       DropLimitPercent,
       {"<td>功率因数 cosφ</td><td>0.9</td><td>0.9</td><td>本行给定</td>",
        "<td>铜线电阻 R (Ω/km)</td><td>10</td><td>10</td><td>本行给定</td>",
        "<td>铜线电抗 X (Ω/km)</td><td><span class=\"vd-empty\">（未填）</span></td><td>0.102</td>"
        "<td>程序表格：导线截面 2.5 mm² 一行</td>",
        "<td>铝线电抗 X (Ω/km)</td><td>0.2</td><td>0.2</td><td>本行给定</td>",
        "<td>允许压降 (%)</td><td>3</td><td>3</td><td>本行给定</td>",
        "ΔU% = (√(1 − 0.9²) · 0.102 + 10 · 0.9) · 200 · 1000 · 1 · 100 ÷ (48400000 · 0.9)",
        "ΔU% = (√(1 − 0.9²) · 0.2 + 13.888 · 0.9) · 100 · 1000 · 1 · 100 ÷ (144795200 · 0.9)",
        "判定（允许压降 3%）"},
       {}},
      {"decimal comma: the row read and every number written with it",
       "WL3;金属卤化物灯;2,5;80;1500;0,85;;;2,5",
       ",",
       DropLimitPercent,
       {"ΔU% = (√(1 − 0,85²) · 0,102 + 8,2432 · 0,85) · 200 · 1500 · 1,2 · 80 ÷ (48400000 · 0,85)",
        "<td>导线截面 (mm²)</td><td>2,5</td><td>2,5</td>", "判定（允许压降 2,5%）",
        "导线截面 2,5 mm²，计算负荷 1500 W"},
       {"0.85", "8.2432"}},
      {"incandescent 1.5 mm2: aluminium has no data",
       "WL4;白炽灯、卤钨灯;1.5;50;2000;;;;",
       ".",
       DropLimitPercent,
       {"铝线 · 单相：</span>无数据", "铝线 · 三相：</span>无数据",
        "<tr><td>铝线 · 单相</td><td>无数据</td><td>—</td><td>4.0</td><td>无数据</td></tr>",
        "ΔU% = (√(1 − 1²) · 0.109 + 13.7387 · 1) · 200 · 2000 · 1 · 50 ÷ (48400000 · 1) = "
        "<strong>5.68%</strong>"},
       {}},
      {"a drop at the limit is over it: no load, every drop 0, a limit of 0",
       ";汞灯;4.0;30;0;;;;0",
       ".",
       DropLimitPercent,
       {"电压降计算书 · 第 2 行", "<td>0.00%</td><td><span class=\"vd-high\">超限</span></td>"},
       {"vd-ok"}},
      {"the run's limit where the row gives none",
       "WL5;高压钠灯;2.5;100;1000;;;;",
       ".",
       3.5f,
       {"<td>3.49%</td><td><span class=\"vd-ok\">合格</span></td>", "判定（允许压降 3.5%）",
        "<td>3.5</td><td>全表统一</td>"},
       {}},
      {"negative numbers are bracketed in the products",
       "WL6;高压钠灯;2.5;-100;1000;-0.5;;;",
       ".",
       DropLimitPercent,
       {"ΔU% = (√(1 − (-0.5)²) · 0.102 + 8.2432 · (-0.5)) · 200 · 1000 · 1 · (-100) ÷ "
        "(48400000 · (-0.5))"},
       {}},
      {"refused: the window's stop",
       "WL7;汞灯;4.0;12.5;800;;;;",
       ".",
       DropLimitPercent,
       {"本行不能计算：线路长度未知！", "<td>线路长度 L (m)</td><td>12.5</td>"},
       {"ΔU% = (√(1 − 0", "<svg", "计算所用"}},
      {"refused: a fault of the arithmetic",
       "WL8;汞灯;4.0;30;800;0;;;",
       ".",
       DropLimitPercent,
       {"本行不能计算：Floating point division by zero."},
       {"<svg"}},
      {"refused: a name in no table, quoted",
       "WL9;荧光灯;4.0;30;800;;;;",
       ".",
       DropLimitPercent,
       {"本行不能计算：未知的灯具类型 &#39;荧光灯&#39;"},
       {"<svg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    TBookOptions options;
    options.decimalSymbol = c.symbol;
    options.limit = c.limit;
    const std::string sheet = CircuitSheet(Split(Columns, ';'), Split(c.row, ';'), 2, options);
    const TParsed parsed(sheet);
    // Each sheet is a single section element, so that sheets can stand one after another in a
    // book.
    ASSERT_STREQ(parsed.document.first_node()->name(), "section");
    for (const std::string& text : c.present) {
      EXPECT_NE(sheet.find(text), std::string::npos) << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(sheet.find(text), std::string::npos) << text;
    }
    // Refused rows have no formulas to compare against, so only their present and absent texts are
    // checked.
    if (sheet.find("vd-error") != std::string::npos) continue;
    for (const std::string& shown : ScheduleResults(std::string(Columns), c.row, options)) {
      // A "no data" result follows the closing span of its case's label. A computed one appears as
      // a formula's bold result, so each schedule result must turn up in the matching form.
      const std::string result =
          shown == "无数据" ? "：</span>无数据" : "<strong>" + shown + "</strong>";
      EXPECT_NE(sheet.find(result), std::string::npos) << "the schedule's " << shown;
    }
  }
}

// The record as the schedule's sink has it: the inputs under other names, the result columns
// with what an earlier run left (computed afresh), and its error where the row was malformed.
TEST(BookSheet, ReadsTheSinksRecord) {
  // The header as the schedule's output has it: differently named input columns, an extra column,
  // the four result columns and an error column. The rows use the default comma delimiter.
  const TFields header = Split(
      "回路编号,灯具类型,导线截面(mm²),线路长度(m),计算负荷,note,cu_1ph,al_1ph,cu_3ph,al_3ph,"
      "error");
  const struct {
    const char* tag;
    const char* row;
    const char* present;
    const char* absent;
  } cases[] = {
      {"stale results", "WL1,高压钠灯,2.5,100,1000,x,99.99%,99.99%,99.99%,99.99%,",
       "<strong>3.49%</strong>", "99.99%"},
      {"the schedule's error for a malformed row",
       "WL1,高压钠灯,2.5,100,1000,,,,,,第 3 行: 本行有 12 个字段，表头有 11 个",
       "本行不能计算：第 3 行: 本行有 12 个字段，表头有 11 个", "<svg"},
      {"an error the inputs make is the sheet's own", "WL1,高压钠灯,2.5,,1000,,,,,,旧的错误",
       "本行不能计算：线路长度未知！", "旧的错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    // Row number 3, with default options. The results read from the record's own columns must be
    // ignored in favour of a fresh computation, while a recorded error is shown only when the
    // inputs themselves give none.
    const std::string sheet = CircuitSheet(header, Split(c.row), 3, {});
    EXPECT_NE(sheet.find(c.present), std::string::npos);
    EXPECT_EQ(sheet.find(c.absent), std::string::npos);
  }
}

// Hostile texts in every cell that the sheet shows: no element, attribute or reference of
// theirs survives, and the sheet stays well-formed.
TEST(BookSheet, EscapesEveryTextOfTheRow) {
  // Markup, both quote characters, an ampersand, a control character and a byte that is not valid
  // UTF-8, so that every escaping path is taken at once.
  const std::string hostile = "<script>alert(\"x&y\")</script>'\x01\xFF";
  const TFields header = Split("circuit,luminaire,cross_section,length_m,load_w,limit_pct");
  // The hostile text is placed in turn into the circuit, the luminaire, the cross-section, the
  // length and the limit. The last row carries an embedded NUL; the length-3 constructor keeps it,
  // where a literal would stop at the zero.
  const std::vector<TFields> rows{
      {hostile, "高压钠灯", "2.5", "100", "1000", ""},
      {hostile, hostile, "2.5", "100", "1000", ""},
      {"WL1", "高压钠灯", hostile, "100", "1000", ""},
      {"WL1", "高压钠灯", "2.5", hostile, "1000", ""},
      {"WL1", "高压钠灯", "2.5", "100", "1000", hostile},
      {std::string("W\0L", 3), "高压钠灯", "2.5", "100", "1000", ""},
  };
  for (const TFields& row : rows) {
    SCOPED_TRACE(row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3] + " | " + row[5]);
    const std::string sheet = CircuitSheet(header, row, 2, {});
    const TParsed parsed(sheet);
    // Checked both as text and on the parsed tree, so that neither a raw tag nor an element that
    // the parser would build from decoded text can pass.
    EXPECT_EQ(sheet.find("<script"), std::string::npos);
    EachElement(&parsed.document, [](const rapidxml::xml_node<>& element) {
      EXPECT_STRNE(element.name(), "script");
    });
    // The control character must not reach the sheet. In the expectation below, it and the invalid
    // byte each become U+FFFD.
    EXPECT_EQ(sheet.find('\x01'), std::string::npos);
  }
  EXPECT_EQ(XmlEscaped(hostile, TXmlEscaping::Html),
            "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;&#39;\uFFFD\uFFFD");
  // A NUL is written as the visible text <NUL>, escaped, and the tab is kept as it is.
  EXPECT_EQ(XmlEscaped(std::string("a\0b\tc", 5), TXmlEscaping::Html), "a&lt;NUL&gt;b\tc");
}

// The text of an element and of everything in it, as a reader sees it.
std::string TextOf(const rapidxml::xml_node<>& node) {
  // Data nodes give their characters. Any other node gives the concatenation of its children in
  // order, so tags drop out and only text remains, and attributes are not included.
  if (node.type() == rapidxml::node_data) return std::string(node.value(), node.value_size());
  std::string text;
  for (const rapidxml::xml_node<>* child = node.first_node(); child;
       child = child->next_sibling()) {
    text += TextOf(*child);
  }
  return text;
}

// The texts of the elements of that class, in their order.
std::vector<std::string> TextsOfClass(const TParsed& parsed, const std::string& kind) {
  // The class attribute must equal the kind exactly; an element that carries several classes does
  // not match.
  std::vector<std::string> texts;
  EachElement(&parsed.document, [&](const rapidxml::xml_node<>& element) {
    if (Attribute(element, "class") == kind) texts.push_back(TextOf(element));
  });
  return texts;
}

// The title block on every sheet, refused ones too: each field under its caption as written,
// escaped, a line to sign on beside every name, and an empty field left blank.
TEST(BookSheet, PrintsTheOfficesTitleBlock) {
  // Markup, an ampersand and quotes together, put into title fields to show that each one is
  // escaped.
  const std::string hostile = "<b>&\"x\"</b>";
  const struct {
    const char* tag;
    const char* row;
    // The title block's seven fields, in order: project, sub-item, drawing number, three signers,
    // and date, as the expected cells show.
    TTitleBlock title;
    std::vector<std::string> present;
  } cases[] = {
      {"every field filled",
       "WL1;高压钠灯;2.5;100;1000;;;;",
       {"某市道路照明工程", "一期", "电施-07", "张三", "李四", "王五", "2024-05-06"},
       {"<th>工程名称</th><td colspan=\"3\">某市道路照明工程</td><th>图号</th><td>电施-07</td>",
        "<th>子项</th><td colspan=\"3\">一期</td><th>日期</th><td>2024-05-06</td>",
        "<th>计算</th><td class=\"vd-sign\"><span class=\"vd-signer\">张三</span>"
        "<span class=\"vd-sign-line\"></span></td>",
        "<th>校对</th><td class=\"vd-sign\"><span class=\"vd-signer\">李四</span>"
        "<span class=\"vd-sign-line\"></span></td>",
        "<th>审核</th><td class=\"vd-sign\"><span class=\"vd-signer\">王五</span>"
        "<span class=\"vd-sign-line\"></span></td>"}},
      {"every field empty: blanks and lines to sign on",
       "WL1;高压钠灯;2.5;100;1000;;;;",
       {},
       {"<th>工程名称</th><td colspan=\"3\"></td><th>图号</th><td></td>",
        "<th>子项</th><td colspan=\"3\"></td><th>日期</th><td></td>",
        "<th>计算</th><td class=\"vd-sign\"><span class=\"vd-sign-line\"></span></td>",
        "<th>校对</th><td class=\"vd-sign\"><span class=\"vd-sign-line\"></span></td>",
        "<th>审核</th><td class=\"vd-sign\"><span class=\"vd-sign-line\"></span></td>"}},
      {"hostile texts escaped",
       "WL1;高压钠灯;2.5;100;1000;;;;",
       {hostile, hostile, hostile, hostile, "a\nb", "\x01", hostile},
       {"<td colspan=\"3\">&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</td>",
        "<span class=\"vd-signer\">a&#10;b</span>", "<span class=\"vd-signer\">\uFFFD</span>"}},
      {"a refused row's sheet has it too",
       "WL7;汞灯;4.0;12.5;800;;;;",
       {"某工程", "", "", "张三", "", "", ""},
       {"<td colspan=\"3\">某工程</td>", "<span class=\"vd-signer\">张三</span>",
        "本行不能计算：线路长度未知！"}},
  };
  // Every case uses the standard nine columns with row number 2, and only the title differs from
  // the default options.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    TBookOptions options;
    options.title = c.title;
    const std::string sheet = CircuitSheet(Split(Columns, ';'), Split(c.row, ';'), 2, options);
    const TParsed parsed(sheet);
    for (const std::string& text : c.present) {
      EXPECT_NE(sheet.find(text), std::string::npos) << text;
    }
    // No raw <b> from the hostile text may survive anywhere, not only in the cells listed.
    EXPECT_EQ(sheet.find("<b>"), std::string::npos);
    // Exactly one title block on every sheet, the refused row's sheet included.
    EXPECT_EQ(TextsOfClass(parsed, "vd-title-block").size(), 1u);
  }
}

// Where the limit came from, the row's own column by the header's name before the run's
// source, and the office's basis under it as written, its lines kept.
TEST(BookSheet, SaysWhereTheLimitCameFromAndPrintsTheBasis) {
  // Each case gives its own header, so the row's limit column is found by name, whether limit_pct
  // or the Chinese caption. said is the sentence that must appear under the basis heading.
  // basisShown is the expected basis paragraph, or nullopt where none may be printed.
  const struct {
    const char* tag;
    const char* header;
    const char* row;
    float limit;
    TLimitSource source;
    std::string basis;
    std::string said;
    std::optional<std::string> basisShown;
  } cases[] = {
      {"the program's default", Columns.data(), "WL1;高压钠灯;2.5;100;1000;;;;", 5,
       TLimitSource::Default, "", "允许压降 5%，取程序的默认值，全表统一。", std::nullopt},
      {"the page's field", Columns.data(), "WL1;高压钠灯;2.5;100;1000;;;;", 4, TLimitSource::Page,
       "", "允许压降 4%，取网页上“允许压降”一栏所填，全表统一。", std::nullopt},
      {"the command line", Columns.data(), "WL1;高压钠灯;2.5;100;1000;;;;", 3.5f,
       TLimitSource::CommandLine, "", "允许压降 3.5%，取命令行参数 --limit 所给，全表统一。",
       std::nullopt},
      {"the row's own limit_pct over the command line", Columns.data(),
       "WL1;高压钠灯;2.5;100;1000;;;;2", 3.5f, TLimitSource::CommandLine, "",
       "允许压降 2%，取本行“limit_pct”一栏所填。", std::nullopt},
      {"the row's own 允许压降 over the page", "回路;灯具类型;导线截面;线路长度;计算负荷;允许压降",
       "WL1;高压钠灯;2.5;100;1000; 3 ", 5, TLimitSource::Page, "",
       "允许压降 3%，取本行“允许压降”一栏所填。", std::nullopt},
      {"a blank own limit is the run's", Columns.data(), "WL1;高压钠灯;2.5;100;1000;;;; ", 4,
       TLimitSource::Page, "", "取网页上“允许压降”一栏所填", std::nullopt},
      {"the basis, its line breaks kept and its text escaped", Columns.data(),
       "WL1;高压钠灯;2.5;100;1000;;;;", 5, TLimitSource::Default,
       "《某设计手册》\r\n本院技术措施 <第 3 版> & 附录\n\n末行\n", "取程序的默认值",
       "<p class=\"vd-basis-text\">《某设计手册》<br/>本院技术措施 &lt;第 3 版&gt; &amp; "
       "附录<br/><br/>末行</p>"},
      {"a basis of a lone carriage return's lines", Columns.data(), "WL1;高压钠灯;2.5;100;1000;;;;",
       5, TLimitSource::Default, "甲\r乙", "取程序的默认值",
       "<p class=\"vd-basis-text\">甲<br/>乙</p>"},
  };
  // The run's limit and its source come from the options. Only a non-blank limit cell in the row
  // overrides them: " 3 " is read as 3, while " " falls back to the run's value.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    TBookOptions options;
    options.limit = c.limit;
    options.limitSource = c.source;
    options.basis = c.basis;
    const std::string sheet = CircuitSheet(Split(c.header, ';'), Split(c.row, ';'), 2, options);
    const TParsed parsed(sheet);
    // Exactly one basis element. Its text, with tags removed, holds the heading and the sentence
    // on where the limit came from.
    const std::vector<std::string> basis = TextsOfClass(parsed, "vd-basis");
    ASSERT_EQ(basis.size(), 1u);
    EXPECT_NE(basis[0].find("计算依据："), std::string::npos) << basis[0];
    EXPECT_NE(basis[0].find(c.said), std::string::npos) << basis[0];
    // CRLF, a lone LF and a lone CR each become one <br/>, and a blank line becomes two. The final
    // line break is dropped, so the paragraph ends with the last line's text.
    if (c.basisShown) {
      EXPECT_NE(sheet.find(*c.basisShown), std::string::npos) << sheet;
    } else {
      EXPECT_EQ(sheet.find("vd-basis-text"), std::string::npos);
    }
  }
}

// The row's own case first in the substitutions and the results, marked as the one that
// counts, the other three after it in their order; without one, the four in their order.
TEST(BookSheet, PutsTheRowsOwnCaseFirst) {
  // Two more columns name the row's conductor and phase count, which gives eleven fields per row.
  const std::string header = std::string(Columns) + ";conductor;phases";
  const struct {
    const char* tag;
    const char* row;
    // order is the expected order of case labels. ownDrop is the drop expected for the row's own
    // case, or empty where the row names none, as when the phases cell is blank.
    std::vector<std::string> order;
    std::string ownDrop;
  } cases[] = {
      {"aluminium three-phase",
       "WL1;高压钠灯;2.5;100;1000;;;;;铝;3",
       {"铝线 · 三相", "铜线 · 单相", "铝线 · 单相", "铜线 · 三相"},
       "0.97%"},
      {"copper single-phase is first anyway",
       "WL1;高压钠灯;2.5;100;1000;;;;;cu;单相",
       {"铜线 · 单相", "铝线 · 单相", "铜线 · 三相", "铝线 · 三相"},
       "3.49%"},
      {"aluminium single-phase",
       "WL1;高压钠灯;2.5;100;1000;;;;;al;1",
       {"铝线 · 单相", "铜线 · 单相", "铜线 · 三相", "铝线 · 三相"},
       "5.82%"},
      {"no own case: the phases missing",
       "WL1;高压钠灯;2.5;100;1000;;;;;铝;",
       {"铜线 · 单相", "铝线 · 单相", "铜线 · 三相", "铝线 · 三相"},
       ""},
  };
  const std::string mark = "（本回路采用）";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    const std::string sheet = CircuitSheet(Split(header, ';'), Split(c.row, ';'), 2, {});
    const TParsed parsed(sheet);
    std::vector<std::string> substitutions;
    std::vector<std::string> results;
    EachElement(&parsed.document, [&](const rapidxml::xml_node<>& element) {
      const std::string kind = Attribute(element, "class");
      // Substitution paragraphs are found by class prefix, since the row's own case may carry a
      // class of its own.
      if (std::string(element.name()) == "p" && kind.starts_with("vd-subst")) {
        substitutions.push_back(TextOf(element));
      }
      if (std::string(element.name()) == "table" && kind == "vd-results") {
        // Each body row of the results table gives its first cell (the case's label and any mark)
        // and its second cell (the drop), joined by a space.
        for (const rapidxml::xml_node<>* row = element.first_node("tbody")->first_node("tr"); row;
             row = row->next_sibling("tr")) {
          results.push_back(TextOf(*row->first_node("td")) + " " +
                            TextOf(*row->first_node("td")->next_sibling("td")));
        }
      }
    });
    ASSERT_EQ(substitutions.size(), 4u);
    ASSERT_EQ(results.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::to_string(k) + ": " + substitutions[k] + " | " + results[k]);
      // The mark may appear only on the first case, and only when the row names a case. For the
      // other cases, the labels must match the expected order exactly, with no mark.
      const bool own = k == 0 && !c.ownDrop.empty();
      EXPECT_TRUE(substitutions[k].starts_with(c.order[k] + (own ? mark : "") + "：ΔU%"));
      EXPECT_TRUE(results[k].starts_with(c.order[k] + (own ? mark : "") + " "));
      EXPECT_EQ(substitutions[k].find(mark) != std::string::npos, own);
      EXPECT_EQ(results[k].find(mark) != std::string::npos, own);
    }
    if (!c.ownDrop.empty()) {
      // The bold tag is stripped by TextOf, so the formula's text ends in "= " and the drop.
      EXPECT_TRUE(substitutions[0].ends_with("= " + c.ownDrop)) << substitutions[0];
      EXPECT_EQ(results[0], c.order[0] + mark + " " + c.ownDrop);
    }
  }
}

// Counts the mantissa's digits from the first non-zero digit to the last one, ignoring sign,
// decimal symbol and exponent. For example: "48400000" gives 3, "0.102" gives 3, "-2,5e30" gives
// 2, "1.50" gives 2. An all-zero mantissa such as "0" counts as 1.
std::size_t SignificantDigits(std::string_view text) {
  std::string digits;
  for (const char ch : text.substr(0, text.find_first_of("eE"))) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  const std::size_t last = digits.find_last_not_of('0');
  return last - first + 1;
}

// Every value of the tables, and the constants, read back through the core from the text the
// sheet shows, in no more digits than the table wrote.
TEST(BookNumbers, EveryTableValueReadsBackFromItsShortestText) {
  // The constants the formulas print, followed below by every text in the luminaire and conductor
  // tables. The views point into the tables' own storage.
  std::vector<std::string_view> texts{"200", "48400000", "100", "144795200", "5"};
  for (const TLuminaireType& lamp : LuminaireTypes) {
    texts.push_back(lamp.powerFactor);
    texts.push_back(lamp.lossCoefficient);
  }
  for (const TConductorSize& size : ConductorSizes) {
    for (const std::string_view text : {size.size, size.cuR, size.cuX, size.alR, size.alX}) {
      texts.push_back(text);
    }
  }
  for (const std::string_view symbol : {".", ","}) {
    for (const std::string_view table : texts) {
      // Each table text is written with each decimal symbol. It must read back to a single whose
      // shortest text reads back to the same value, using no more significant digits than the
      // table.
      const std::string text = WithDecimalSymbol(table, symbol);
      SCOPED_TRACE(text);
      const float value = ReadSingle(text, symbol);
      const std::string shortest = ShortestSingle(value, symbol);
      EXPECT_EQ(ReadSingle(shortest, symbol), value) << shortest;
      EXPECT_LE(SignificantDigits(shortest), SignificantDigits(text)) << shortest;
    }
  }
  EXPECT_EQ(ShortestSingle(0.1f, "."), "0.1");
  EXPECT_EQ(ShortestSingle(48400000.0f, "."), "48400000");
  EXPECT_EQ(ShortestSingle(8.2432f, ","), "8,2432");
  // Very small and very large magnitudes switch to exponent form, with no plus sign in the
  // exponent and the decimal symbol kept in the mantissa. Zero is written as "0".
  EXPECT_EQ(ShortestSingle(1e-10f, "."), "1e-10");
  EXPECT_EQ(ShortestSingle(-2.5e30f, ","), "-2,5e30");
  EXPECT_EQ(ShortestSingle(0.0f, "."), "0");
}

// Singles of every magnitude, denormals and the largest included, each shown in a text that the
// core reads back to its bits; where the C++ library has a shortest text of its own, the core
// reads that back too (for every positive single, when this was written), and the sheet's text
// is no longer.
TEST(BookNumbers, AnySingleReadsBackAndIsNoLongerThanTheLibrarysShortest) {
  // A fixed seed, so every run draws the same 20000 bit patterns after the five edge values.
  std::mt19937 random(5);
  std::vector<float> values{std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), 1.0f, 3.4921f};
  for (int n = 0; n < 20000; ++n) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    // An exponent of all ones is infinity or NaN. Clearing bit 30, the exponent's top bit, moves
    // it below that, while the sign and the mantissa bits are kept, so negatives and denormals are
    // still drawn.
    if ((bits & 0x7F800000u) == 0x7F800000u) bits &= 0xBFFFFFFFu;  // no infinity or NaN
    float value;
    // memcpy reinterprets the random bits as a float.
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  for (const float value : values) {
    const std::string shortest = ShortestSingle(value, ".");
    SCOPED_TRACE(shortest);
    const float read = ReadSingle(shortest, ".");
    // == alone counts -0 and +0 as equal, so the sign bit is compared as well.
    ASSERT_TRUE(read == value && std::signbit(read) == std::signbit(value));
#if defined(__cpp_lib_to_chars)
    char form[64];
    // Without a format, to_chars writes the shortest text that reads back to the same float. The
    // core must read that form too, and the core's own text may have no more significant digits.
    const auto written = std::to_chars(form, form + sizeof form, value);
    const std::string library(form, written.ptr);
    ASSERT_EQ(ReadSingle(library, "."), value) << library;
    EXPECT_LE(SignificantDigits(shortest), SignificantDigits(library)) << library;
#endif
  }
}

// Reads path data in which each point is a command letter joined to x, then y as the next token,
// as in "M48 200 L60 180", which gives (48,200) and (60,180). The letter itself is ignored, and
// reading stops when no further token can be extracted.
std::vector<std::pair<double, double>> PathPoints(const std::string& d) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(d);
  std::string command;
  double x;
  double y;
  while (in >> command) {
    x = std::stod(command.substr(1));
    in >> y;
    points.emplace_back(x, y);
  }
  return points;
}

// The path's height at x, between its points.
std::optional<double> HeightAt(const std::vector<std::pair<double, double>>& points, double x) {
  // Linear interpolation on the first segment whose x range holds x. Segments with x1 <= x0 are
  // skipped, and an x outside every segment gives nullopt. Example: between (0,10) and (10,30), x
  // = 5 gives 20.
  for (std::size_t k = 1; k < points.size(); ++k) {
    const auto [x0, y0] = points[k - 1];
    const auto [x1, y1] = points[k];
    if (x0 <= x && x <= x1 && x1 > x0) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  return std::nullopt;
}

// The chart: a line for each case with data, the limit and the circuit's length marked, and at
// the length each line above the limit exactly where its result is over it.
TEST(BookChart, DrawsEachCaseAgainstTheLimitAndTheLength) {
  const struct {
    const char* tag;
    const char* row;
    // In the order the sheet draws the cases with data: copper single-phase, aluminium
    // single-phase, copper three-phase, aluminium three-phase. With a limit of 5 in the worked
    // example, only aluminium single-phase at 5.82% is over. With a limit of 3, copper
    // single-phase at 3.49% is over too. For the incandescent row, only the two copper lines are
    // drawn.
    std::vector<bool> over;  // per case with data
  } cases[] = {
      {"worked example", "WL1;高压钠灯;2.5;100;1000;;;;", {false, true, false, false}},
      {"limit 3 %", "WL1;高压钠灯;2.5;100;1000;;;;3", {true, true, false, false}},
      {"aluminium without data", "WL4;白炽灯、卤钨灯;1.5;50;2000;;;;", {true, false}},
      {"a long run", "WL1;气体放电灯;16;250;6000;;;;", {true, true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    const std::string sheet = CircuitSheet(Split(Columns, ';'), Split(c.row, ';'), 2, {});
    const TParsed parsed(sheet);
    const rapidxml::xml_node<>* svg = nullptr;
    std::vector<std::vector<std::pair<double, double>>> paths;
    std::optional<double> limitY;
    std::optional<double> lengthX;
    int limits = 0;
    int lengths = 0;
    // Collects the chart's svg element, the points of each case's path, and the limit and length
    // lines. The counters show that each of those lines appears exactly once.
    EachElement(&parsed.document, [&](const rapidxml::xml_node<>& element) {
      const std::string name = element.name();
      const std::string kind = Attribute(element, "class");
      if (name == "svg") svg = &element;
      if (name == "path" && kind.starts_with("vd-case-")) {
        paths.push_back(PathPoints(Attribute(element, "d")));
      }
      if (name == "line" && kind == "vd-limit") {
        ++limits;
        limitY = std::stod(Attribute(element, "y1"));
        EXPECT_EQ(Attribute(element, "y1"), Attribute(element, "y2"));
      }
      if (name == "line" && kind == "vd-length") {
        ++lengths;
        lengthX = std::stod(Attribute(element, "x1"));
        EXPECT_EQ(Attribute(element, "x1"), Attribute(element, "x2"));
      }
    });
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(Attribute(*svg, "viewBox"), "0 0 480 240");
    EXPECT_EQ(limits, 1);
    EXPECT_EQ(lengths, 1);
    // A case without data draws no path, so the number of paths must equal the cases that have
    // data.
    ASSERT_EQ(paths.size(), c.over.size());
    ASSERT_TRUE(limitY && lengthX);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      // More than two points, so each case is drawn as a curve and not as a single segment.
      EXPECT_GT(paths[i].size(), 2u);
      for (const auto& [x, y] : paths[i]) {
        EXPECT_TRUE(x >= 0 && x <= 480 && y >= 0 && y <= 240) << x << " " << y;
      }
      const std::optional<double> y = HeightAt(paths[i], *lengthX);
      ASSERT_TRUE(y);
      // SVG y grows downward, so a line above the limit has the smaller y. At the circuit's
      // length, that must hold exactly for the cases whose result is over.
      EXPECT_EQ(*y < *limitY, c.over[i]) << *y << " against the limit at " << *limitY;
    }
  }
}

// Drops far over the limit: the percents stop at a few times the limit, so that the limit's line
// stands clear of the plot's bottom and top; each curve is cut at the plot's edge and clipped to
// it; the drops at the circuit's length are written beside it as the schedule shows them.
TEST(BookChart, KeepsTheLimitInViewWhateverTheDrops) {
  // The plot's area within the 480 by 240 chart. Every curve point, every drop written at the
  // length, and the limit line must fall inside it.
  constexpr double Left = 48, Right = 328, Top = 22, Bottom = 200;
  const struct {
    const char* tag;
    const char* row;
    // Listed from the top of the plot down, that is, by ascending y.
    std::vector<std::string> written;  // at the length, top to bottom
  } cases[] = {
      {"drops up to 30 times the limit",
       "WL1;高压钠灯;2.5;250;123456;0.95;12.3456789;;",
       {"1775.51%", "1578.81%", "296.75%", "263.87%"}},
      {"a limit of 1 %", "WL1;高压钠灯;2.5;100;1000;;;;1", {"5.82%", "3.49%", "0.97%", "0.58%"}},
      {"the worked example", "WL1;高压钠灯;2.5;100;1000;;;;", {"5.82%", "3.49%", "0.97%", "0.58%"}},
      {"aluminium without data", "WL4;白炽灯、卤钨灯;1.5;50;2000;;;;", {"5.68%", "0.95%"}},
      {"every drop well under the limit",
       "WL1;高压钠灯;2.5;20;1000;;;;",
       {"1.16%", "0.70%", "0.19%", "0.12%"}},
      {"a negative length's drops far under 0",
       "WL1;高压钠灯;2.5;-2500;1000;;;;",
       {"-14.59%", "-24.34%", "-87.31%", "-145.62%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + c.row);
    const std::string sheet = CircuitSheet(Split(Columns, ';'), Split(c.row, ';'), 2, {});
    const TParsed parsed(sheet);
    std::optional<double> limitY;
    std::vector<std::string> clips;
    std::vector<std::string> clipped;
    std::vector<std::pair<double, std::string>> written;
    int curves = 0;
    EachElement(&parsed.document, [&](const rapidxml::xml_node<>& element) {
      const std::string name = element.name();
      const std::string kind = Attribute(element, "class");
      if (name == "line" && kind == "vd-limit") limitY = std::stod(Attribute(element, "y1"));
      if (name == "clipPath") clips.push_back(Attribute(element, "id"));
      if (name == "g" && kind == "vd-curves") {
        clipped.push_back(Attribute(element, "clip-path"));
        for (const rapidxml::xml_node<>* path = element.first_node("path"); path;
             path = path->next_sibling("path")) {
          ++curves;
          for (const auto& [x, y] : PathPoints(Attribute(*path, "d"))) {
            // Points are kept inside the plot rectangle itself, so drops beyond the plot's range
            // are cut at its edge and not merely hidden by the clip.
            EXPECT_TRUE(x >= Left && x <= Right && y >= Top && y <= Bottom) << x << " " << y;
          }
        }
      }
      if (name == "text" && kind == "vd-drop-at-length") {
        const double y = std::stod(Attribute(element, "y"));
        EXPECT_TRUE(y > Top && y <= Bottom) << y;
        written.emplace_back(y, TextOf(element));
      }
    });
    ASSERT_TRUE(limitY);
    // The plot is 178 high, so the limit's line must lie more than about 26.7 from both its bottom
    // and its top.
    EXPECT_GT(Bottom - *limitY, 0.15 * (Bottom - Top)) << *limitY;
    EXPECT_GT(*limitY, Top + 0.15 * (Bottom - Top));
    ASSERT_EQ(clips.size(), 1u);
    // Exactly one curves group, and it is clipped through the sheet's single clipPath by url(#id).
    EXPECT_EQ(clipped, std::vector<std::string>{"url(#" + clips[0] + ")"});
    EXPECT_EQ(curves, static_cast<int>(c.written.size()));
    // Sorting by y puts the written drops in top-to-bottom order. Each must sit at least 10 below
    // the one above it, so that labels for close drops do not overlap.
    std::sort(written.begin(), written.end());
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < written.size(); ++k) {
      texts.push_back(written[k].second);
      if (k > 0) {
        EXPECT_GE(written[k].first - written[k - 1].first, 10) << "kept apart";
      }
    }
    EXPECT_EQ(texts, c.written);
  }
  // Sheets of one book side by side each clip to a plot of their own.
  const std::string first = CircuitSheet(Split(Columns, ';'), Split(cases[0].row, ';'), 2, {});
  // The same row given numbers 2 and 3, as two sheets of one book would be.
  const std::string second = CircuitSheet(Split(Columns, ';'), Split(cases[0].row, ';'), 3, {});
  // Returns the text from the clipPath tag's opening through its id, up to the closing quote, or
  // empty when there is none. The 14-character prefix is the same in both, so comparing two
  // results compares their ids.
  const auto clipId = [](const std::string& sheet) {
    const std::size_t at = sheet.find("<clipPath id=\"");
    return at == std::string::npos ? std::string()
                                   : sheet.substr(at, sheet.find('"', at + 15) - at);
  };
  EXPECT_FALSE(clipId(first).empty());
  EXPECT_NE(clipId(first), clipId(second));
}

}  // namespace
}  // namespace vd::schedule

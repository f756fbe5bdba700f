// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book's sheets: what a reviewer reads on them, that they agree with the
// schedule's own results, that they parse as XML whatever the row holds, and the numbers they
// show reading back through the core.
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
  std::vector<char> text;
  rapidxml::xml_document<> document;

  explicit TParsed(const std::string& sheet) : text(sheet.begin(), sheet.end()) {
    text.push_back('\0');
    try {
      document.parse<rapidxml::parse_validate_closing_tags>(text.data());
    } catch (const rapidxml::parse_error& error) {
      ADD_FAILURE() << "not well-formed: " << error.what() << " at '"
                    << std::string(error.where<char>()).substr(0, 40) << "'";
    }
  }
};

template <class TVisit>
void EachElement(const rapidxml::xml_node<>* node, TVisit&& visit) {
  for (const rapidxml::xml_node<>* child = node->first_node(); child;
       child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    visit(*child);
    EachElement(child, visit);
  }
}

std::string Attribute(const rapidxml::xml_node<>& node, const char* name) {
  const rapidxml::xml_attribute<>* attribute = node.first_attribute(name);
  return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The four results that the schedule itself writes for the row.
std::vector<std::string> ScheduleResults(const std::string& header, const std::string& row,
                                         const TBookOptions& options) {
  std::istringstream in(header + "\n" + row + "\n");
  std::ostringstream out;
  std::ostringstream log;
  TScheduleOptions run;
  run.decimalSymbol = options.decimalSymbol;
  run.delimiter = ';';
  run.limit = options.limit;
  RunSchedule(in, out, log, run);
  std::istringstream written(out.str());
  TCsvReader reader(written, ';');
  TCsvRecord record;
  reader.Next(record);
  const std::size_t width = record.fields.size();
  reader.Next(record);
  const auto first = record.fields.begin() + static_cast<long>(width - OutputColumns.size());
  return {first, first + 4};
}

constexpr std::string_view Columns =
    "circuit;luminaire;cross_section;length_m;load_w;power_factor;cu_r;al_x;limit_pct";

// Each sheet against what a reviewer must find on it, what must not be there, and the schedule's
// four results, which every computed sheet shows as its formulas' results.
TEST(BookSheet, ShowsTheInputsTheFormulaTheResultsAndTheVerdicts) {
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
    ASSERT_STREQ(parsed.document.first_node()->name(), "section");
    for (const std::string& text : c.present) {
      EXPECT_NE(sheet.find(text), std::string::npos) << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(sheet.find(text), std::string::npos) << text;
    }
    if (sheet.find("vd-error") != std::string::npos) continue;
    for (const std::string& shown : ScheduleResults(std::string(Columns), c.row, options)) {
      const std::string result =
          shown == "无数据" ? "：</span>无数据" : "<strong>" + shown + "</strong>";
      EXPECT_NE(sheet.find(result), std::string::npos) << "the schedule's " << shown;
    }
  }
}

// The record as the schedule's sink has it: the inputs under other names, the result columns
// with what an earlier run left (computed afresh), and its error where the row was malformed.
TEST(BookSheet, ReadsTheSinksRecord) {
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
    const std::string sheet = CircuitSheet(header, Split(c.row), 3, {});
    EXPECT_NE(sheet.find(c.present), std::string::npos);
    EXPECT_EQ(sheet.find(c.absent), std::string::npos);
  }
}

// Hostile texts in every cell that the sheet shows: no element, attribute or reference of
// theirs survives, and the sheet stays well-formed.
TEST(BookSheet, EscapesEveryTextOfTheRow) {
  const std::string hostile = "<script>alert(\"x&y\")</script>'\x01\xFF";
  const TFields header = Split("circuit,luminaire,cross_section,length_m,load_w,limit_pct");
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
    EXPECT_EQ(sheet.find("<script"), std::string::npos);
    EachElement(&parsed.document, [](const rapidxml::xml_node<>& element) {
      EXPECT_STRNE(element.name(), "script");
    });
    EXPECT_EQ(sheet.find('\x01'), std::string::npos);
  }
  EXPECT_EQ(XmlEscaped(hostile, TXmlEscaping::Html),
            "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;&#39;\uFFFD\uFFFD");
  EXPECT_EQ(XmlEscaped(std::string("a\0b\tc", 5), TXmlEscaping::Html), "a&lt;NUL&gt;b\tc");
}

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
  EXPECT_EQ(ShortestSingle(1e-10f, "."), "1e-10");
  EXPECT_EQ(ShortestSingle(-2.5e30f, ","), "-2,5e30");
  EXPECT_EQ(ShortestSingle(0.0f, "."), "0");
}

// Singles of every magnitude, denormals and the largest included, each shown in a text that the
// core reads back to its bits; where the C++ library has a shortest text of its own, the core
// reads that back too (for every positive single, when this was written), and the sheet's text
// is no longer.
TEST(BookNumbers, AnySingleReadsBackAndIsNoLongerThanTheLibrarysShortest) {
  std::mt19937 random(5);
  std::vector<float> values{std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), 1.0f, 3.4921f};
  for (int n = 0; n < 20000; ++n) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    if ((bits & 0x7F800000u) == 0x7F800000u) bits &= 0xBFFFFFFFu;  // no infinity or NaN
    float value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  for (const float value : values) {
    const std::string shortest = ShortestSingle(value, ".");
    SCOPED_TRACE(shortest);
    const float read = ReadSingle(shortest, ".");
    ASSERT_TRUE(read == value && std::signbit(read) == std::signbit(value));
#if defined(__cpp_lib_to_chars)
    char form[64];
    const auto written = std::to_chars(form, form + sizeof form, value);
    const std::string library(form, written.ptr);
    ASSERT_EQ(ReadSingle(library, "."), value) << library;
    EXPECT_LE(SignificantDigits(shortest), SignificantDigits(library)) << library;
#endif
  }
}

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
    ASSERT_EQ(paths.size(), c.over.size());
    ASSERT_TRUE(limitY && lengthX);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      EXPECT_GT(paths[i].size(), 2u);
      for (const auto& [x, y] : paths[i]) {
        EXPECT_TRUE(x >= 0 && x <= 480 && y >= 0 && y <= 240) << x << " " << y;
      }
      const std::optional<double> y = HeightAt(paths[i], *lengthX);
      ASSERT_TRUE(y);
      EXPECT_EQ(*y < *limitY, c.over[i]) << *y << " against the limit at " << *limitY;
    }
  }
}

}  // namespace
}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule as the page runs it: its downloads are the program's own output for the same file
// and options, its table shows every record with its marks and the program's messages, and a file
// that is no schedule is refused with the program's message.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office_workbook.h"
#include "schedule/console/program.h"
#include "schedule/engine/book.h"
#include "schedule/engine/workbook.h"
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/zip.h"
#include "schedule/page/page.h"
#include "scratch_folder.h"
#include "tests/schedule/occurrences.h"
#include "text/gb18030.h"

namespace vd::schedule {
namespace {

// A workbook's sheet and styles, which hold every cell's value, format and colour.
std::string SheetAndStyles(const std::string& workbook) {
  // Only the sheet and the styles are read out of the zip. An absent entry adds "(none)" in its
  // place, so the comparison still runs and a failure shows which part was missing.
  TZipReader zip(workbook);
  std::string parts;
  for (const char* name : {"xl/worksheets/sheet1.xml", "xl/styles.xml"}) {
    const TZipEntry* entry = zip.Find(name);
    parts += entry ? zip.Read(*entry) : std::string("(none)");
  }
  return parts;
}

constexpr std::string_view Schedule =
    "回路,灯具类型,导线截面,线路长度,计算负荷,note\n"
    "WL1,高压钠灯,2.5,100,1000,<b>&</b>\n"
    ",,,,,\n"
    "WL3,汞灯,4.0,12.5,800,\n"
    "WL4,荧光灯,4.0,10,800,\n";

// A row for each length from 1 m to 20,000 m: each row's drops differ.
std::string ManyLengths() {
  std::string schedule = "回路,灯具类型,导线截面,线路长度,计算负荷\n";
  // Exactly 20,000 rows, from 1 m to 20,000 m. The stepped workbook test expects 20 pauses from
  // this count, one at each thousandth row.
  for (int length = 1; length <= 20000; ++length) {
    schedule.append("WL,高压钠灯,2.5,").append(std::to_string(length)).append(",1000\n");
  }
  return schedule;
}

// A predicate rather than a bare find, so EXPECT_PRED2 prints both the text and the part it
// lacked.
bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Runs the console program on scratch files, so a test can set the page's output beside the
// program's for the same input.
class SchedulePage : public TScratchFolder {
 protected:
  // What the program writes to `output` for `input` with these options.
  std::string Program(const std::string& input, const std::string& output,
                      std::vector<std::string> options) {
    // The input goes to a scratch file, followed by -o with the output's path and then the
    // options. The caller picks the download by the output's name, out.csv or out.xlsx.
    std::vector<std::string> args{Write("input", input), "-o", Utf8Path(Path(output))};
    args.insert(args.end(), options.begin(), options.end());
    // Standard input stays empty, and the console's output and errors are dropped. Only the file
    // written counts, so the program's messages never enter the comparison.
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    TConsole console{.in = in, .out = out, .err = err};
    RunProgram(args, console);
    return Contents(output);
  }
};

TEST_F(SchedulePage, DownloadsAreWhatTheProgramWrites) {
  const std::string utf8(Schedule);
  // The page's own workbook, made from the plain UTF-8 schedule, comes back as one of the inputs,
  // so a workbook the page wrote must read as any other.
  const std::string workbook = TSchedulePage(utf8, {}).Workbook();
  // Each case gives the page its options and the program the command-line options that mean the
  // same, such as .limit = "3,5" beside --limit 3,5.
  const struct {
    const char* name;
    std::string input;
    TPageOptions options;
    std::vector<std::string> programOptions;
  } cases[] = {
      {"UTF-8", utf8, {}, {}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, {}, {}},
      {"GBK", text::Gb18030FromUtf8(utf8), {}, {}},
      {"a comma symbol and a limit",
       utf8,
       {.limit = "3,5", .decimalSymbol = ","},
       {"--limit", "3,5", "--decimal-symbol", ","}},
      {"a workbook", workbook, {.limit = "3", .decimalSymbol = "."}, {"--limit", "3"}},
      {"GBK under a title, with a byte that is no text",
       text::Gb18030FromUtf8("XX工程照明配电回路表,,,,,\n" + utf8) + "WL5,\xFF,4.0,10,800,\n",
       {},
       {}},
      {"an office's workbook", OfficeWorkbook(), {}, {}},
      {"more different results than the page keeps once", ManyLengths(), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TSchedulePage page(c.input, c.options);
    // The CSV must match byte for byte, including the byte-order mark that a file written with -o
    // begins with.
    EXPECT_EQ(page.Csv(), Program(c.input, "out.csv", c.programOptions));
    // The compressed bytes may differ; the sheet must not.
    EXPECT_EQ(SheetAndStyles(page.Workbook()),
              SheetAndStyles(Program(c.input, "out.xlsx", c.programOptions)));
  }
}

TEST_F(SchedulePage, TableShowsEveryRecordWithMarksAndMessages) {
  const TSchedulePage page(Schedule, {});
  // The head plus the rows fetched in two slices must together hold every record: records 0 and 1
  // first, then from 2 with a count past the end. A view read in parts loses nothing.
  const std::string table = page.TableHtml() + page.TableRows(0, 2) + page.TableRows(2, 100);
  EXPECT_EQ(page.Summary().circuits, 3);
  EXPECT_EQ(page.Summary().overLimit, 1);
  EXPECT_EQ(page.Summary().rowsWithErrors, 2);
  EXPECT_EQ(page.Summary().form, "UTF-8");
  ASSERT_EQ(page.Summary().notes.size(), 1u);
  EXPECT_EQ(page.Summary().notes[0], "列 'note' 未用于计算，原样输出");
  // Each part checks one rule. The first cell is the record's line in the file. Drop, verdict,
  // smallest size and longest run stand as four cells per case, the first two classed by the
  // verdict. The note and the messages are escaped, the quote as &#39;. A record's link to its
  // sheet names its line and circuit.
  for (const std::string_view part : {
           "<td>2</td><td>WL1</td><td>高压钠灯</td>",
           "<td class=\"vd-ok\">3.49%</td><td class=\"vd-ok\">合格</td><td>2.5</td><td>143</td>"
           "<td class=\"vd-high\">5.82%</td><td class=\"vd-high\">超限</td>",
           "<td>&lt;b&gt;&amp;&lt;/b&gt;</td>",
           "<td class=\"vd-error\">第 4 行: 线路长度未知！线路长度以整米计，&#39;12.5&#39; "
           "不是整数</td>",
           "<td class=\"vd-error\">第 5 行: 未知的灯具类型 &#39;荧光灯&#39;</td>",
           "data-row=\"0\" aria-label=\"第 2 行 WL1 计算书\"",
       }) {
    EXPECT_PRED2(Contains, table, part);
  }
  // The empty row stays, with nothing to put in a book.
  EXPECT_PRED2(Contains, table, "<tr><td>3</td><td></td>");
  EXPECT_FALSE(Contains(table, "data-row=\"1\""));
}

// The cells of each row shown, one column at a time: "WL1|WL3".
std::string Column(const std::string& rows, std::size_t column) {
  // Column k is the k-th td after each <tr>, counted from 0. Cell 0 is the line and cell 1 the
  // file's first column, matching the data-column numbers of the head. The text runs from the td's
  // '>' to the next </td>, and an empty cell between others keeps its separator, as in
  // "WL1|WL2||WL3".
  std::string out;
  for (std::size_t row = rows.find("<tr"); row != std::string::npos;
       row = rows.find("<tr", row + 1)) {
    std::size_t cell = row;
    // Starting from the <tr>, the first find lands on cell 0, so column + 1 finds reach the wanted
    // cell.
    for (std::size_t k = 0; k <= column; ++k) cell = rows.find("<td", cell + 1);
    const std::size_t text = rows.find('>', cell) + 1;
    out.append(out.empty() ? "" : "|").append(rows, text, rows.find("</td>", text) - text);
  }
  return out;
}

TEST_F(SchedulePage, TheTableHeadsTheFilesColumnsThenEachCaseThenTheError) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string_view> parts;
  } cases[] = {
      {"an English header",
       "circuit,luminaire,cross_section,length_m,load_w\nWL1,高压钠灯,2.5,100,1000\n",
       {"<button type=\"button\" class=\"vd-sort\" data-column=\"0\">行</button></th>"
        "<th rowspan=\"2\" data-column=\"1\"><button type=\"button\" class=\"vd-sort\" "
        "data-column=\"1\">circuit</button>",
        "data-column=\"5\">load_w</button></th><th colspan=\"4\" scope=\"colgroup\">铜芯 "
        "单相</th><th colspan=\"4\" scope=\"colgroup\">铝芯 单相</th>",
        "铝芯 三相</th><th rowspan=\"2\" data-column=\"22\"><button type=\"button\" "
        "class=\"vd-sort\" data-column=\"22\">错误</button></th><th rowspan=\"2\">计算书</th></tr>"
        "<tr><th data-column=\"6\"><button type=\"button\" class=\"vd-sort\" "
        "data-column=\"6\">压降</button></th><th data-column=\"7\"><button type=\"button\" "
        "class=\"vd-sort\" data-column=\"7\">判定</button>",
        "data-column=\"21\">最长线路</button></th></tr></thead>"}},
      {"each row's own case, and a column computed before in the file",
       "回路,灯具类型,导线截面,线路长度,计算负荷,导线材质,相数,cu_1ph\n"
       "WL1,高压钠灯,2.5,100,1000,铝,3,1%\n",
       {"data-column=\"7\">相数</button></th><th colspan=\"4\" scope=\"colgroup\">本回路</th>"
        "<th colspan=\"4\" scope=\"colgroup\">铜芯 单相</th>",
        "data-column=\"8\">压降</button>", "data-column=\"28\">错误</button>"}},
  };
  // For the English header, column 0 is the line and 1 to 5 the file's columns. Four cases of four
  // cells fill 6 to 21, and the error is 22 = 6 + 16.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = TSchedulePage(c.input, {}).TableHtml();
    for (const std::string_view part : c.parts) EXPECT_PRED2(Contains, table, part);
  }
  // In the second case's record, td 1 to 7 are the shown columns, and its cu_1ph, the program's
  // own column, is not among them. Td 8 to 11 hold its own case, aluminium three-phase, and td 12
  // starts copper single-phase. So 0.97 % is at 8 and 3.49 % at 12, and the error is at 8 + 20 =
  // 28.
  const TSchedulePage own(cases[1].input, {});
  EXPECT_EQ(Column(own.TableRows(0, 1), 8), "0.97%") << "the own case's drop first";
  EXPECT_EQ(Column(own.TableRows(0, 1), 12), "3.49%") << "then copper's";
}

TEST_F(SchedulePage, AViewSortsAndFiltersTheRowsKeepingEachRowsNumberInTheFile) {
  const std::string input =
      "回路,灯具类型,导线截面,线路长度,计算负荷,导线材质,相数,备注\n"
      "WL1,高压钠灯,2.5,100,1000,铜,1,b\n"
      "WL2,高压钠灯,2.5,10,1000,铜,1,\n"
      ",,,,,,,\n"
      "WL3,荧光灯,2.5,10,1000,铜,1,a\n"
      "WL4,高压钠灯,2.5,300,1000,铜,3,c\n"
      "WL5,高压钠灯,2.5,250,1000,铜,1,b\n";
  // Under the limit 3, the own case (copper, 1 or 3 phases) is over it only for WL1 at 3.49 % and
  // WL5 at 250 m. WL4's three-phase copper drop over 300 m stays below it, though its other cases
  // do not.
  TSchedulePage page(input, {.limit = "3", .decimalSymbol = "."});
  ASSERT_EQ(page.Summary().overLimit, 2);
  // Column 8 is 备注 and 9 the own case's drop, numbered as Column numbers them. Ascending drops
  // give WL2 (10 m), WL4 (300 m three-phase, near 1.75 %), WL1 (3.49 %), then WL5 (250 m). Rows
  // with no drop, the empty row and WL3's error, follow in the file's order in both directions.
  const struct {
    const char* name;
    TTableView view;
    std::string circuits;
  } cases[] = {
      {"the file's order", {}, "WL1|WL2||WL3|WL4|WL5"},
      {"by the line, reversed", {.descending = true}, "WL5|WL4|WL3||WL2|WL1"},
      {"by the own case's drop, empty cells last", {.column = 9}, "WL2|WL4|WL1|WL5||WL3"},
      {"by the drop, reversed, empty cells still last",
       {.column = 9, .descending = true},
       "WL5|WL1|WL4|WL2||WL3"},
      {"by a text, ties in the file's order", {.column = 8}, "WL3|WL1|WL5|WL4|WL2|"},
      {"over the limit in the own case, not in another",
       {.filter = TRowFilter::OverLimit},
       "WL1|WL5"},
      {"with errors, by the line reversed",
       {.filter = TRowFilter::Errors, .descending = true},
       "WL3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetView returns how many rows the view holds, and this must agree with RowsInView.
    const std::size_t rows = page.SetView(c.view);
    const std::string shown = page.TableRows(0, 100);
    EXPECT_EQ(Column(shown, 1), c.circuits);
    EXPECT_EQ(rows, page.RowsInView());
  }
  // Filtering and sorting at once puts WL5's larger drop first. Each row still carries its own
  // index and line: 5 and 7 for WL5, 0 and 2 for WL1.
  page.SetView({.filter = TRowFilter::OverLimit, .column = 9, .descending = true});
  EXPECT_PRED2(Contains, page.TableRows(0, 1), "data-row=\"5\" aria-label=\"第 7 行 WL5 计算书\"");
  EXPECT_PRED2(Contains, page.TableRows(1, 1), "data-row=\"0\" aria-label=\"第 2 行 WL1 计算书\"");
}

// Column 6 is 备注. With ',' as the decimal symbol, -3 < 1,5 < 9,75 < 10 orders D, B, the row with
// no circuit, then A. The text x of C sorts after every number. Compared as text, 10 would come
// before 9,75.
TEST_F(SchedulePage, NumbersSortAsNumbersInTheFilesDecimalSymbol) {
  TSchedulePage page(
      "回路;灯具类型;导线截面;线路长度;计算负荷;备注\n"
      "A;高压钠灯;2,5;100;1000;10\n"
      "B;高压钠灯;2,5;100;1000;1,5\n"
      "C;高压钠灯;2,5;100;1000;x\n"
      "D;高压钠灯;2,5;100;1000;-3\n"
      ";高压钠灯;2,5;100;1000;9,75\n",
      {.limit = "5", .decimalSymbol = ","});
  page.SetView({.column = 6});
  EXPECT_EQ(Column(page.TableRows(0, 10), 1), "D|B||A|C");
  EXPECT_PRED2(Contains, page.TableRows(2, 1), "aria-label=\"第 6 行 计算书\"");
}

TEST_F(SchedulePage, TheCsvInPartsIsTheCsvWhole) {
  std::string body;
  // Each of the 2,000 rows is over 30 bytes of input alone, some 60 KB in all, so a 4,096-byte
  // part size must split the output into more than ten parts.
  for (int i = 0; i < 2000; ++i) body += "WL" + std::to_string(i) + ",高压钠灯,2.5,100,1000,\n";
  const TSchedulePage page(std::string(Schedule) + body, {});
  std::vector<std::string> parts;
  // Parts may be at most 4,096 bytes each, and joined they must equal Csv() in one piece.
  page.Csv([&parts](std::string_view part) { parts.emplace_back(part); }, 4096);
  std::string joined;
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), 4096u);
    joined += part;
  }
  EXPECT_GT(parts.size(), 10u);
  EXPECT_EQ(joined, page.Csv());
}

TEST_F(SchedulePage, AWorkbookWrittenInStepsIsTheProgramsWorkbook) {
  const std::string input = ManyLengths();
  const TSchedulePage page(input, {});
  std::string joined;
  std::size_t parts = 0;
  // The parts go to the callback as Step goes on, with 1 << 16, 64 KiB, as the part size.
  const auto steps = page.WorkbookSteps(
      [&](std::string_view part) {
        joined += part;
        ++parts;
      },
      std::size_t{1} << 16);
  int rows = 0;
  int pauses = 0;
  while (steps->Step([&rows] { return ++rows % 1000 == 0; })) ++pauses;
  EXPECT_EQ(pauses, 20);
  // More than four parts means the workbook was handed over in pieces, not all at the end.
  EXPECT_GT(parts, 4u);
  // Joined, the parts must equal the program's file byte for byte, zip included, whereas the first
  // test compares only the sheet and styles.
  EXPECT_EQ(joined, Program(input, "out.xlsx", {}));
  EXPECT_FALSE(steps->Step([] { return true; })) << "a written workbook has no more steps";
}

TEST_F(SchedulePage, TheBookHasASheetForEachCircuitWithThePagesOptions) {
  const TSchedulePage page(Schedule, {.limit = "3,5", .decimalSymbol = ","});
  // Book(0) is the sheet of record 0, WL1. It is written with the page's limit 3,5 and decimal
  // comma, as its numbers and limit show.
  const std::string one = page.Book(0);
  EXPECT_PRED2(Contains, one, "电压降计算书 · WL1");
  EXPECT_PRED2(Contains, one, "8,2432 · 0,44");
  EXPECT_PRED2(Contains, one, "允许压降 3,5%");
  const std::string all = page.Book();
  EXPECT_EQ(Occurrences(all, "<section"), 3u) << "WL1, WL3 and WL4, not the empty row";
  // WL3's sheet has no calculation and carries its error instead.
  EXPECT_PRED2(Contains, all, "线路长度未知！");
}

// The form's texts reach each sheet as the program's options do, the limit's source is the
// default only while the limit is as the page first shows it, and the program's --book holds the
// page's very sheets for the same file and limit.
TEST_F(SchedulePage, TheBooksFormAndLimitReachEachSheetAsTheProgramsOptions) {
  const TTitleBlock title{.project = "XX大厦",
                          .part = "车库",
                          .drawing = "电施-03",
                          .calculated = "张工",
                          .checked = "李工",
                          .approved = "王总",
                          .date = "2026.12"};
  const std::string basis = "GB 50054-2011";
  // The page's CSV opens with a byte-order mark, as a file the program writes with -o does. The
  // three bytes are cut so the reader's first record is the header.
  std::istringstream csv(TSchedulePage(Schedule, {}).Csv().substr(3));
  TCsvReader reader(csv, ',');
  TCsvRecord header;
  TCsvRecord first;
  ASSERT_TRUE(reader.Next(header) && reader.Next(first));
  // The limit's source follows its text. "5", as the page first shows it, is the default. "5.0" is
  // the page's own, though its value is the same.
  const struct {
    const char* tag;
    std::string limit;
    float value;
    TLimitSource source;
  } cases[] = {
      {"the limit as first shown", "5", 5, TLimitSource::Default},
      {"another limit", "3", 3, TLimitSource::Page},
      {"the default's value written otherwise", "5.0", 5, TLimitSource::Page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TSchedulePage page(Schedule, {.limit = c.limit});
    const TBookOptions options{
        .limit = c.value, .limitSource = c.source, .title = title, .basis = basis};
    EXPECT_EQ(page.Book(0, title, basis), CircuitSheet(header.fields, first.fields, 2, options));
    for (const std::string& text : {title.project, title.part, title.drawing, title.calculated,
                                    title.checked, title.approved, title.date}) {
      // Each title text appears three times if each of the three sheets (WL1, WL3 and WL4) carries
      // it once.
      EXPECT_EQ(Occurrences(page.Book(title, basis), text), 3u) << "on each sheet: " << text;
    }
    EXPECT_PRED2(Contains, page.Book(0, title, basis), basis) << "with the calculation";
  }

  // Runs the program with --book and every title option. Its results file is written too but not
  // read.
  Program(std::string(Schedule), "结果.csv",
          {"--book", Utf8Path(Path("计算书.html")), "--project", title.project, "--part",
           title.part, "--drawing", title.drawing, "--calculated", title.calculated, "--checked",
           title.checked, "--approved", title.approved, "--date", title.date, "--basis", basis});
  const std::string sheets = TSchedulePage(Schedule, {}).Book(title, basis);
  // The book's body must hold exactly the page's sheets, with nothing else between <body> and
  // </body>.
  EXPECT_NE(Contents("计算书.html").find("<body>\n" + sheets + "</body>"), std::string::npos);
}

TEST_F(SchedulePage, WhatIsNoScheduleIsRefusedWithTheProgramsMessage) {
  // The picture is built with an explicit length of 16 because its bytes hold NULs. The damaged
  // workbook begins as a zip archive does and then stops. Each message need only contain its part.
  const struct {
    const char* name;
    std::string input;
    TPageOptions options;
    std::string message;
  } cases[] = {
      {"an empty file", "", {}, "输入是空的，没有表头"},
      {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), {}, "表头"},
      {"a damaged workbook", "PK\x03\x04 not really", {}, "工作簿"},
      {"no required columns", "a,b\n1,2\n", {}, "表头缺少列"},
      {"a limit that is no number",
       std::string(Schedule),
       {.limit = "五", .decimalSymbol = "."},
       "允许压降需要一个数字"},
      {"a decimal symbol that is a digit",
       std::string(Schedule),
       {.limit = "5", .decimalSymbol = "5"},
       "小数点"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the page must throw a runtime_error; a page that gets built counts as a failure.
    try {
      const TSchedulePage page(c.input, c.options);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& failure) {
      EXPECT_PRED2(Contains, failure.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vd::schedule

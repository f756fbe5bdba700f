// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks: what the writer makes reads back as it was given; the cells of workbooks as other
// programs write them read as Excel shows them; a damaged or hostile archive is refused with
// the user's message, a zip bomb before it fills memory.
#include <zlib.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "schedule/engine/workbook.h"
#include "schedule/formats/deflate.h"
#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"

namespace vd::schedule {
namespace {

using TParts = std::vector<std::pair<std::string, std::string>>;
using TRows = std::vector<std::vector<std::string>>;

// The SpreadsheetML main namespace. The reader matches elements by this namespace, not by their
// prefix, so the helpers below declare it on each root they build.
constexpr std::string_view Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view Relations =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Used through EXPECT_PRED2, so a failure prints both the whole text and the part that was looked
// for.
bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Packs the parts, in the given order, into an in-memory zip. Deflated is the default; tests that
// must find or patch bytes in the archive pass Stored, so each part's text appears there as
// written.
std::string Archive(const TParts& parts, TZipMethod method = TZipMethod::Deflated) {
  std::ostringstream out;
  TZipWriter zip(out);
  for (const auto& [name, data] : parts) zip.Add(name, data, method);
  zip.Finish();
  return out.str();
}

// Returns an empty string for a part that is absent, so a check for emptiness covers both a
// missing part and an empty one.
std::string PartOf(const std::string& archive, std::string_view name) {
  TZipReader zip(archive);
  const TZipEntry* entry = zip.Find(name);
  return entry ? zip.Read(*entry) : std::string();
}

// One Relationship element. The type is appended to the relationships namespace to form the full
// type. The target is written exactly as given, so tests can use relative, absolute or dotted
// targets.
std::string Relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

// Wraps relationship elements in the package relationships root, for both the package's and the
// workbook's relationship parts.
std::string Relationships(const std::string& inside) {
  return "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         inside + "</Relationships>";
}

// A workbook of these sheets (name, sheet XML) in this order, with shared strings if given.
TParts Workbook(const TParts& sheets, const std::string& sharedStrings = "") {
  // The workbook part declares the main namespace as default and binds the relationships namespace
  // to "r" on the root. Tests that need other bindings replace this part with WithPart.
  std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" +
                         std::string(Main) + "\" xmlns:r=\"" + std::string(Relations) +
                         "\"><sheets>";
  std::string relations;
  TParts parts;
  // Sheet i gets id "rId<i+1>", sheetId i+1 and file "worksheets/sheet<i+1>.xml", relative to xl/.
  // With two sheets: rId1 points to xl/worksheets/sheet1.xml and rId2 to xl/worksheets/sheet2.xml.
  // The sheet parts go first, so the first central-directory record is sheet1's.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    const std::string file = "worksheets/sheet" + std::to_string(i + 1) + ".xml";
    workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + id + "\"/>";
    relations += Relationship(id, "worksheet", file);
    parts.emplace_back("xl/" + file, sheets[i].second);
  }
  workbook += "</sheets></workbook>";
  // The shared-strings target is absolute ("/xl/..."), while sheet targets are relative, so every
  // archive built here exercises both forms of target resolution.
  if (!sharedStrings.empty()) {
    relations += Relationship("rIdS", "sharedStrings", "/xl/sharedStrings.xml");
    parts.emplace_back("xl/sharedStrings.xml", sharedStrings);
  }
  parts.emplace_back("xl/workbook.xml", workbook);
  parts.emplace_back("xl/_rels/workbook.xml.rels", Relationships(relations));
  parts.emplace_back("_rels/.rels",
                     Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml")));
  return parts;
}

// A worksheet in the main namespace with the given rows inside sheetData and nothing else: no
// dimension, views or merges.
std::string Sheet(const std::string& rows) {
  return "<worksheet xmlns=\"" + std::string(Main) + "\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

// An empty sheet name asks for the default sheet. The tests below show this to be the first
// visible worksheet in workbook order.
TSheetRows Read(const std::string& archive, std::string_view sheet = "") {
  return ReadWorkbook(archive, sheet, ".");
}

// The rows read, or the error as the one cell of one row.
TRows RowsOrError(const std::string& archive, std::string_view sheet = "") {
  try {
    return Read(archive, sheet).rows;
  } catch (const EWorkbookError& error) {
    // Folding the error into the rows lets a table of cases compare successes and failures with
    // one EXPECT_EQ.
    return {{std::string("error: ") + error.what()}};
  }
}

// Returns "no error" when the read succeeds, so a case that wrongly passes fails with a readable
// difference instead of an exception.
std::string ErrorOf(const std::string& archive) {
  try {
    Read(archive);
  } catch (const EWorkbookError& error) {
    return error.what();
  }
  return "no error";
}

TEST(Workbook, WrittenRowsReadBackWithStylesAndFrozenHeader) {
  TWorkbookWriter writer("结果");
  // The header row. The writer begins each new row only at EndRow, so these five cells form row 1.
  for (std::string_view name : {"circuit", "note", "cu_1ph", "cu_1ph_verdict", "al_1ph_verdict"}) {
    writer.Text(name);
  }
  writer.EndRow();
  writer.Text("WL1");
  // XML's five special characters plus a CDATA terminator must be escaped on writing and come back
  // unchanged.
  writer.Text("a & <b> \"c\" 'd' ]]>");
  writer.Number("3.49");
  writer.Text("ok", TCellStyle::Green);
  writer.Text("high", TCellStyle::Red);
  writer.EndRow();
  // An EndRow with no cells in between writes an empty row. It reads back as {}, not as a dropped
  // row.
  writer.EndRow();
  writer.Text("");
  // Tabs, line breaks, carriage returns, other control characters and a trailing space all survive
  // the round trip. Leading and trailing spaces in particular need xml:space="preserve" in what is
  // written.
  writer.Text("tab\there\nline\rreturn\x01\x1F end ");
  writer.Number("-12.5");
  // Text that already looks like Excel's _xHHHH_ escape must be escaped itself when written.
  // Otherwise the reader would turn "_x0041_" into "A".
  writer.Text("_x0041_ and _x00 and _");
  // The lone \xFF is not UTF-8 and reads back as U+FFFD (\xEF\xBF\xBD). The valid encoding of
  // U+FFFE, the Chinese text and the four-byte emoji come back unchanged.
  writer.Text("bad \xFF byte, \xEF\xBF\xBE, 高压钠灯, 😀");
  writer.EndRow();
  // This last row has no closing EndRow. Finish still writes it, as the expected {"100"} shows.
  writer.Number("100");
  std::ostringstream out;
  writer.Finish(out);
  const std::string archive = out.str();

  const TSheetRows read = Read(archive);
  EXPECT_EQ(read.sheetName, "结果");
  const TRows expected = {
      {"circuit", "note", "cu_1ph", "cu_1ph_verdict", "al_1ph_verdict"},
      {"WL1", "a & <b> \"c\" 'd' ]]>", "3.49", "ok", "high"},
      {},
      {"", "tab\there\nline\rreturn\x01\x1F end ", "-12.5", "_x0041_ and _x00 and _",
       "bad \xEF\xBF\xBD byte, \xEF\xBF\xBE, 高压钠灯, 😀"},
      {"100"},
  };
  EXPECT_EQ(read.rows, expected);

  // Style 1 is green and style 2 is red, so the cellXfs order in styles.xml must match the s=
  // values checked in the sheet below.
  const std::string styles = PartOf(archive, "xl/styles.xml");
  EXPECT_PRED2(Contains, styles, "<color rgb=\"FF008000\"/>");
  EXPECT_PRED2(Contains, styles, "<color rgb=\"FFFF0000\"/>");
  const std::string sheet = PartOf(archive, "xl/worksheets/sheet1.xml");
  // Text cells are written as inline strings, not shared strings. Verdict cells carry the style
  // index of their colour.
  EXPECT_PRED2(Contains, sheet, "<c r=\"D2\" s=\"1\" t=\"inlineStr\">");
  EXPECT_PRED2(Contains, sheet, "<c r=\"E2\" s=\"2\" t=\"inlineStr\">");
  // A plain number cell has no type and no style, and its value is the string given to Number,
  // unchanged.
  EXPECT_PRED2(Contains, sheet, "<c r=\"C2\"><v>3.49</v></c>");
  // The header row stays frozen: the pane splits below row 1 and scrolling starts at A2.
  EXPECT_PRED2(Contains, sheet,
               ("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                "state=\"frozen\"/>"));
  // The package parts Excel expects must each be present and non-empty, even though the reader
  // itself does not need them.
  for (std::string_view part : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                "docProps/app.xml", "xl/_rels/workbook.xml.rels"}) {
    EXPECT_FALSE(PartOf(archive, part).empty()) << part;
  }
}

TEST(Workbook, SheetNamesAreMadeAcceptableToExcel) {
  const struct {
    std::string given, written;
  } cases[] = {
      {"results", "results"},
      {"a:b\\c/d?e*f[g]h", "a_b_c_d_e_f_g_h"},
      {"'quoted'", "_quoted_"},
      {"", "Sheet1"},
      {std::string(40, 'x'), std::string(31, 'x')},
      {"汇总&<\"", "汇总&<\""},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.given);
    TWorkbookWriter writer(one.given);
    writer.Text("x");
    std::ostringstream out;
    writer.Finish(out);
    EXPECT_EQ(Read(out.str()).sheetName, one.written);
  }
}

// Excel's cell limit is 32767 UTF-16 units. 40000 'x' is cut to 32767. 32766 'y' plus an emoji,
// which takes two units, would make 32768, so the emoji is dropped whole rather than split. 32765
// 'z' plus the emoji is exactly 32767 and is kept. An empty Number reads back as an empty cell.
TEST(Workbook, WrittenWithinExcelsLimits) {
  TWorkbookWriter writer("limits");
  writer.Text(std::string(40000, 'x'));
  writer.Text(std::string(32766, 'y') + "😀");
  writer.Text(std::string(32765, 'z') + "😀");
  writer.Number("");
  writer.Text("after");
  std::ostringstream out;
  writer.Finish(out);
  EXPECT_EQ(Read(out.str()).rows, (TRows{{std::string(32767, 'x'), std::string(32766, 'y'),
                                          std::string(32765, 'z') + "😀", "", "after"}}));

  TWorkbookWriter wide("wide");
  // Fills exactly MaxSheetColumns cells in one row. The next cell has no column left and throws,
  // rather than writing a reference past the last column.
  for (long long column = 0; column < MaxSheetColumns; ++column) wide.Number("1");
  EXPECT_THROW(wide.Number("1"), EWorkbookError);
}

// The writer knows no stream's name: it says that writing failed and the system's reason, for
// the program to name the stream.
TEST(Workbook, AStreamThatFailsIsAWriteErrorWithTheSystemsReason) {
  TWorkbookWriter writer("full");
  writer.Text("WL1");
  std::ostringstream out;
  // The stream is already failed, and errno is set beforehand, so the writer's error takes its
  // reason from the errno it sees when the write fails.
  out.setstate(std::ios::badbit);
  errno = ENOSPC;
  try {
    writer.Finish(out);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& error) {
    EXPECT_EQ(error.Direction(), TStreamDirection::Write);
    EXPECT_EQ(error.Reason(), ReasonOf(ENOSPC));
  }
}

// Each case gives the stored text, the decimal symbol and what Excel's General format would show.
// At most 15 significant digits are kept, so binary noise such as 0.30000000000000004 rounds away,
// and -0 shows as 0. Exponent form starts at 16 digits or below 0.0001, with at least two exponent
// digits (1E-05). The decimal symbol replaces "." even inside an exponent form. Text that does not
// parse completely, is out of range or is "inf" is returned as it was stored.
TEST(Workbook, NumbersReadAsGeneralShowsThem) {
  const struct {
    const char* name;
    std::string_view stored, symbol, shown;
  } cases[] = {
      {"fraction", "0.44", ".", "0.44"},
      {"integer", "100", ".", "100"},
      {"binary noise", "0.30000000000000004", ".", "0.3"},
      {"just above an integer", "4.0000000000000009", ".", "4"},
      {"negative", "-12.5", ".", "-12.5"},
      {"negative zero", "-0", ".", "0"},
      {"exponent form", "2.5E-3", ".", "0.0025"},
      {"a third", "0.33333333333333331", ".", "0.333333333333333"},
      {"two thirds", "0.66666666666666663", ".", "0.666666666666667"},
      {"fifteen digits", "123456789012345", ".", "123456789012345"},
      {"rounds up to 15 digits", "99999999999999.99", ".", "100000000000000"},
      {"large", "1E+20", ".", "1E+20"},
      {"sixteen digits", "1234567890123456", ".", "1.23456789012346E+15"},
      {"huge", "1.5e300", ".", "1.5E+300"},
      {"small", "0.0001", ".", "0.0001"},
      {"smaller", "0.00001", ".", "1E-05"},
      {"tiny", "-1.25e-7", ".", "-1.25E-07"},
      {"comma", "0.44", ",", "0,44"},
      {"comma in an exponent form", "1.5E+20", ",", "1,5E+20"},
      {"Arabic separator", "2.5", "\u066B", "2\u066B5"},
      {"not a number", "abc", ".", "abc"},
      {"trailing text", "12abc", ".", "12abc"},
      {"out of range", "1e400", ".", "1e400"},
      {"infinity", "inf", ".", "inf"},
      {"empty", "", ".", ""},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(GeneralNumberText(one.stored, one.symbol), one.shown) << one.stored;
  }
}

TEST(Workbook, CellsReadAsExcelShowsThem) {
  // Four shared strings. The second has two rich-text runs, which join, and a phonetic rPh block,
  // which is not shown. The third uses _x000D_ for a carriage return, and _x005F_ for an
  // underscore that stops "_x0041_" from being decoded. The fourth mixes a CDATA section with an
  // entity.
  const std::string shared =
      "<sst xmlns=\"" + std::string(Main) +
      "\" count=\"4\"><si><t>灯具类型</t></si>"
      "<si><r><rPr><b/></rPr><t>高压</t></r><r><t xml:space=\"preserve\"> 钠灯</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>gao</t></rPh></si>"
      "<si><t>a_x000D_b_x005F_x0041_</t></si><si><t><![CDATA[<raw>]]> &amp; more</t></si></sst>";
  // Row 1 skips C1, so C1 reads as "". Row 2 is absent and becomes {}. Row 3's cells after A3 have
  // no reference and take the next columns. A formula's cached value is what shows, with
  // 0.88000000000000000 shown as General would show it. Booleans show as TRUE and FALSE. The row
  // after 3 has no number and becomes row 4, and its trailing empty cells are dropped. Row 7 holds
  // only a styled empty cell, so rows 6 and 7 do not appear.
  const std::string sheet = Sheet(
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"D1\" t=\"s\"><v>2</v></c></row>"
      "<row r=\"3\" spans=\"1:6\"><c r=\"A3\"><v>0.44</v></c>"
      "<c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
      "<c><f>A3*2</f><v>0.88000000000000000</v></c><c t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>"
      "<c t=\"b\"><v>1</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
      "<row><c r=\"C4\" t=\"b\"><v>0</v></c><c r=\"E4\" s=\"3\"/><c r=\"F4\"><v></v></c></row>"
      "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  </t></is></c>"
      "<c r=\"C5\" t=\"s\"><v>3</v></c></row>"
      "<row r=\"7\"><c r=\"A7\" s=\"1\"/></row>");
  const TSheetRows read = Read(Archive(Workbook({{"电压降", sheet}}, shared)));
  EXPECT_EQ(read.sheetName, "电压降");
  const TRows expected = {
      {"灯具类型", "高压 钠灯", "", "a\rb_x0041_"},
      {},
      {"0.44", "inline", "0.88", "xy", "TRUE", "#DIV/0!"},
      {"", "", "FALSE"},
      {"", "  ", "<raw> & more"},
  };
  EXPECT_EQ(read.rows, expected);
}

// The workbook lists a chartsheet first. The default read skips it and takes "First". The
// relationship targets are absolute, or relative with "." and "..", and one differs in case from
// its part name ("B.XML" for b.xml).
TEST(Workbook, SheetsFoundThroughTheWorkbookInAnyNamespacePrefix) {
  // As .NET's writers make them: the main namespace under a prefix, absolute targets, no
  // package relationships, parts stored.
  const std::string workbook =
      "<x:workbook xmlns:x=\"" + std::string(Main) + "\" xmlns:rel=\"" + std::string(Relations) +
      "\"><x:sheets><x:sheet name=\"Chart\" sheetId=\"3\" rel:id=\"R3\"/>"
      "<x:sheet name=\"First\" sheetId=\"1\" rel:id=\"R1\"/>"
      "<x:sheet name=\"汇总\" sheetId=\"2\" rel:id=\"R2\"/></x:sheets></x:workbook>";
  const std::string relations =
      Relationships(Relationship("R1", "worksheet", "/xl/worksheets/a.xml") +
                    Relationship("R2", "worksheet", "./worksheets/../worksheets/B.XML") +
                    Relationship("R3", "chartsheet", "/xl/chartsheets/sheet1.xml"));
  auto sheet = [](std::string_view text) {
    return "<x:worksheet xmlns:x=\"" + std::string(Main) +
           "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>" +
           std::string(text) + "</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>";
  };
  const std::string archive = Archive({{"xl/workbook.xml", workbook},
                                       {"xl/_rels/workbook.xml.rels", relations},
                                       {"xl/worksheets/a.xml", sheet("first")},
                                       {"xl/worksheets/b.xml", sheet("second")},
                                       {"xl/chartsheets/sheet1.xml", "<chartsheet/>"}},
                                      TZipMethod::Stored);

  const TSheetRows first = Read(archive);
  EXPECT_EQ(first.sheetName, "First");
  // The only row is r="2", so row 1 reads as {}, and the text sits in column B.
  EXPECT_EQ(first.rows, (TRows{{}, {"", "first"}}));
  // Sheets are chosen by name without regard to case: "first" finds "First".
  for (std::string_view name : {"汇总", "first"}) {
    SCOPED_TRACE(name);
    const TSheetRows chosen = Read(archive, name);
    EXPECT_EQ(chosen.rows.at(1).at(1), name == "汇总" ? "second" : "first");
  }
  // A name that is not there, and the name of a chartsheet, each give their own message.
  for (const auto& [name, message] : {std::pair{"Missing", "工作簿中没有名为 'Missing' 的工作表"},
                                      std::pair{"Chart", "工作簿中的 'Chart' 不是工作表"}}) {
    SCOPED_TRACE(name);
    try {
      Read(archive, name);
      ADD_FAILURE() << "read";
    } catch (const EWorkbookError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

// Replaces the data of every part with this name and leaves the order of parts unchanged. A name
// that is absent leaves the parts as they were.
TParts WithPart(TParts parts, std::string_view name, const std::string& data) {
  for (auto& [partName, partData] : parts) {
    if (partName == name) partData = data;
  }
  return parts;
}

// A namespace may be declared on any element, for it and the elements inside it, as openpyxl
// declares the relationships' on each <sheet>.
TEST(Workbook, NamespacesHoldWhereTheyAreDeclared) {
  const std::string main(Main);
  const std::string relations(Relations);
  // Builds a workbook part with extra attributes for its root and for its one sheet element, so
  // each case can place the relationships namespace declaration where it needs.
  auto workbook = [&](std::string_view root, std::string_view sheet) {
    return "<workbook xmlns=\"" + main + "\"" + std::string(root) + "><sheets><sheet" +
           std::string(sheet) +
           " name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  };
  const std::string openpyxl =
      "<workbook xmlns=\"" + main +
      "\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
      "<sheet xmlns:r=\"" +
      relations +
      "\" name=\"Sheet1\" sheetId=\"1\" state=\"visible\" r:id=\"rId1\"/></sheets>"
      "<definedNames/><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  const std::string plainSheet = Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  // Each case is read twice, once by default and once by name. The "main namespace declared below
  // the root" case shows an unprefixed row whose default namespace is not main being skipped, so
  // C3 is lost. In the last case, cells and values outside the main namespace are skipped, while
  // o:v bound to main counts.
  const struct {
    const char* name;
    std::string workbook;
    std::string sheet;
    TRows rows;
  } cases[] = {
      {"openpyxl's workbook", openpyxl, plainSheet, {{"1"}}},
      {"an inner declaration shadowing the root's",
       workbook(" xmlns:r=\"urn:other\"", " xmlns:r=\"" + relations + "\""),
       plainSheet,
       {{"1"}}},
      {"the relationships' prefix bound on <sheets>",
       "<x:workbook xmlns:x=\"" + main + "\"><x:sheets xmlns:r=\"" + relations +
           "\"><x:sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>",
       plainSheet,
       {{"1"}}},
      {"the main namespace declared below the root",
       workbook(" xmlns:r=\"" + relations + "\"", ""),
       "<x:worksheet xmlns:x=\"" + main + "\"><sheetData xmlns=\"" + main +
           "\"><row r=\"2\"><c r=\"B2\"><v>2</v></c></row></sheetData>"
           "<x:sheetData><row r=\"3\"><x:c r=\"C3\"><x:v>3</x:v></x:c></row></x:sheetData>"
           "</x:worksheet>",
       {{}, {"", "2"}}},
      {"elements of another namespace inside a row",
       workbook(" xmlns:r=\"" + relations + "\"", ""),
       Sheet("<row r=\"1\"><c r=\"A1\" xmlns=\"urn:other\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
             "<c r=\"C1\"><o:v xmlns:o=\"" +
             main +
             "\">3</o:v></c>"
             "<c r=\"D1\" xmlns:o=\"urn:other\"><o:v>4</o:v></c></row>"
             "<row r=\"2\" xmlns=\"urn:other\"><c r=\"A2\"><v>5</v></c></row>"),
       {{"", "2", "3"}}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    const TParts parts =
        WithPart(Workbook({{"Sheet1", one.sheet}}), "xl/workbook.xml", one.workbook);
    SCOPED_TRACE(one.workbook);
    EXPECT_EQ(RowsOrError(Archive(parts)), one.rows);
    EXPECT_EQ(RowsOrError(Archive(parts), "Sheet1"), one.rows);
  }
  // The relationships' prefix bound to another namespace where the sheet stands: no sheet.
  const TParts unbound =
      WithPart(Workbook({{"Sheet1", plainSheet}}), "xl/workbook.xml",
               workbook(" xmlns:r=\"" + relations + "\"", " xmlns:r=\"urn:other\""));
  EXPECT_EQ(ErrorOf(Archive(unbound)), "工作簿中没有工作表");
}

// Sheets (name, state) each holding its own name in A1.
std::string SheetsInStates(const std::vector<std::pair<std::string, std::string>>& sheets) {
  TParts named;
  for (const auto& [name, state] : sheets) {
    named.emplace_back(name,
                       Sheet("<row><c t=\"inlineStr\"><is><t>" + name + "</t></is></c></row>"));
  }
  TParts parts = Workbook(named);
  // Inserts state="..." right after each sheet's name attribute. Including the closing quote in
  // the attribute makes the match exact, so "a" cannot match inside another name. An empty state
  // leaves the attribute out, which counts as visible.
  for (auto& [partName, data] : parts) {
    if (partName != "xl/workbook.xml") continue;
    for (const auto& [name, state] : sheets) {
      if (state.empty()) continue;
      const std::string attribute = "name=\"" + name + "\"";
      data.replace(data.find(attribute), attribute.size(), attribute + " state=\"" + state + "\"");
    }
  }
  return Archive(parts);
}

// By default the first sheet whose state is neither hidden nor veryHidden is read. A named sheet
// is read whatever its state, with the name matched without regard to case ("A" finds "a"). Only
// when all sheets are hidden and none is named does the read fail.
TEST(Workbook, HiddenSheetsAreReadOnlyWhenNamed) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sheets;
    std::string asked;
    TRows rows;
  } cases[] = {
      {"the first visible one", {{"隐藏", "hidden"}, {"Sheet2", ""}}, "", {{"Sheet2"}}},
      {"very hidden", {{"a", "veryHidden"}, {"b", "hidden"}, {"c", "visible"}}, "", {{"c"}}},
      {"visible said", {{"a", "visible"}, {"b", ""}}, "", {{"a"}}},
      {"a hidden one named", {{"隐藏", "hidden"}, {"Sheet2", ""}}, "隐藏", {{"隐藏"}}},
      {"a very hidden one named", {{"a", "veryHidden"}, {"b", ""}}, "A", {{"a"}}},
      {"all hidden",
       {{"a", "hidden"}, {"b", "veryHidden"}},
       "",
       {{"error: 工作簿中没有可见的工作表"}}},
      {"all hidden, one named", {{"a", "hidden"}, {"b", "veryHidden"}}, "b", {{"b"}}},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(RowsOrError(SheetsInStates(one.sheets), one.asked), one.rows);
  }
}

// The workbook's relationships given the styles part too.
TParts WithStyles(TParts parts, const std::string& styles) {
  for (auto& [name, data] : parts) {
    if (name != "xl/_rels/workbook.xml.rels") continue;
    data.insert(data.find("</Relationships>"), Relationship("rIdY", "styles", "styles.xml"));
  }
  parts.emplace_back("xl/styles.xml", styles);
  return parts;
}

// Each number cell: its column, its stored value and its format's code.
using TNumbers = std::vector<std::tuple<std::size_t, std::string, std::string>>;

// Rows past the end of sheet.numbers have no numbers, so the result is empty. Each number's format
// index is turned into its code through sheet.formats, so a bad index throws out_of_range.
TNumbers NumbersOf(const TSheetRows& sheet, std::size_t row) {
  TNumbers numbers;
  if (row >= sheet.numbers.size()) return numbers;
  for (const TSheetNumber& one : sheet.numbers[row]) {
    numbers.emplace_back(one.column, one.stored, sheet.formats.at(one.format));
  }
  return numbers;
}

// Per the expectations below, a number shows as a percentage only when its format's first section
// has a bare %. The value is multiplied by 100 and shown in General form, not rounded to the
// format's decimals: 0.035 with "0%" shows "3.5%". sheet.formats lists distinct codes, starting
// with "General".
TEST(Workbook, NumberCellsKeepTheirFormatsAndPercentagesReadAsShown) {
  const std::string main(Main);
  // As openpyxl writes number_format "0%" and "0.00%": built-in ids, no <numFmts>.
  const std::string openpyxl =
      "<styleSheet xmlns=\"" + main +
      "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><cellXfs count=\"3\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"9\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
      "</styleSheet>";
  // As LibreOffice writes them: every code its own, General too, the styles' formats apart.
  const std::string libreOffice =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" + main +
      "\"><numFmts count=\"7\"><numFmt numFmtId=\"164\" formatCode=\"General\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"0.0%\"/><numFmt numFmtId=\"166\" "
      "formatCode=\"#,##0.0&quot;%&quot;\"/><numFmt numFmtId=\"167\" formatCode=\"0.0\\%\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"[$%-804]0.0;[RED]\\-0.0\"/>"
      "<numFmt numFmtId=\"169\" formatCode=\"0.0\"/><numFmt numFmtId=\"170\" "
      "formatCode=\"_%0.00;[Red]-0.00%\"/></numFmts>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"165\"/></cellStyleXfs><cellXfs count=\"9\">"
      "<xf numFmtId=\"164\" xfId=\"0\"><alignment horizontal=\"general\"/></xf>"
      "<xf numFmtId=\"165\" xfId=\"0\" applyNumberFormat=\"true\"/><xf numFmtId=\"166\"/>"
      "<xf numFmtId=\"167\"/><xf numFmtId=\"168\"/><xf numFmtId=\"169\"/><xf numFmtId=\"170\"/>"
      "<xf numFmtId=\"11\"/><xf numFmtId=\"27\"/></cellXfs></styleSheet>";
  // Builds a number cell with t="n". An empty style leaves s out entirely, which reads as General.
  auto cell = [](std::string_view reference, std::string_view style, std::string_view value) {
    std::string xml = "<c r=\"" + std::string(reference) + "\"";
    if (!style.empty()) xml += " s=\"" + std::string(style) + "\"";
    return xml + " t=\"n\"><v>" + std::string(value) + "</v></c>";
  };
  const struct {
    const char* name;
    std::string styles;
    std::string row;
    std::vector<std::string> shown;
    TNumbers numbers;
    std::vector<std::string> formats;
  } cases[] = {
      {"openpyxl's percentages",
       openpyxl,
       cell("A1", "1", "0.03") + cell("B1", "1", "0.035") + cell("C1", "1", "1") +
           cell("D1", "2", "0.1234") + cell("E1", "", "0.44") + cell("F1", "1", "-0.5") +
           cell("G1", "1", "0.30000000000000004") + cell("H1", "1", "1E-7") + cell("I1", "0", "7") +
           cell("J1", "1", "123456789012.345"),
       {"3%", "3.5%", "100%", "12.34%", "0.44", "-50%", "30%", "1E-05%", "7", "12345678901234.5%"},
       {{0, "0.03", "0%"},
        {1, "0.035", "0%"},
        {2, "1", "0%"},
        {3, "0.1234", "0.00%"},
        {4, "0.44", "General"},
        {5, "-0.5", "0%"},
        {6, "0.30000000000000004", "0%"},
        {7, "1E-7", "0%"},
        {8, "7", "General"},
        {9, "123456789012.345", "0%"}},
       {"General", "0%", "0.00%"}},
      {"LibreOffice's codes",
       libreOffice,
       cell("A1", "1", "0.035") + cell("B1", "2", "0.035") + cell("C1", "3", "0.035") +
           cell("D1", "4", "0.035") + cell("E1", "5", "100") + cell("F1", "6", "0.035") +
           cell("G1", "7", "1234.5") + cell("H1", "8", "0.25") + cell("I1", "0", "0.035") +
           cell("J1", "1", "0"),
       {"3.5%", "0.035", "0.035", "0.035", "100", "3.5%", "1234.5", "0.25", "0.035", "0%"},
       {{0, "0.035", "0.0%"},
        {1, "0.035", "#,##0.0\"%\""},
        {2, "0.035", "0.0\\%"},
        {3, "0.035", "[$%-804]0.0;[RED]\\-0.0"},
        {4, "100", "0.0"},
        {5, "0.035", "_%0.00;[Red]-0.00%"},
        {6, "1234.5", "0.00E+00"},
        {7, "0.25", "General"},
        {8, "0.035", "General"},
        {9, "0", "0.0%"}},
       {"General", "0.0%", "#,##0.0\"%\"", "0.0\\%", "[$%-804]0.0;[RED]\\-0.0", "0.0",
        "_%0.00;[Red]-0.00%", "0.00E+00"}},
      {"styles that are not there",
       openpyxl,
       cell("A1", "3", "0.5") + cell("B1", "x", "0.5") +
           "<c r=\"C1\" s=\"1\" t=\"s\"><v>0</v></c>" + "<c r=\"D1\" s=\"1\" t=\"b\"><v>1</v></c>" +
           cell("E1", "1", "abc"),
       {"0.5", "0.5", "共享", "TRUE", "abc"},
       {{0, "0.5", "General"}, {1, "0.5", "General"}},
       {"General"}},
      {"no styles part",
       "",
       cell("A1", "1", "0.03"),
       {"0.03"},
       {{0, "0.03", "General"}},
       {"General"}},
  };
  const std::string shared = "<sst xmlns=\"" + main + "\"><si><t>共享</t></si></sst>";
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    TParts parts = Workbook({{"S", Sheet("<row r=\"1\">" + one.row + "</row>")}}, shared);
    if (!one.styles.empty()) parts = WithStyles(parts, one.styles);
    const TSheetRows sheet = Read(Archive(parts));
    EXPECT_EQ(sheet.rows, TRows{one.shown});
    EXPECT_EQ(NumbersOf(sheet, 0), one.numbers);
    EXPECT_EQ(sheet.formats, one.formats);
  }
}

// Every cell of a merged range reads as the range's top-left cell, text and numbers alike. Each
// range is kept with 1-based first and last row and column.
TEST(Workbook, MergedCellsReadAsTheirTopLeftCell) {
  auto text = [](std::string_view reference, std::string_view value) {
    return "<c r=\"" + std::string(reference) + "\" t=\"inlineStr\"><is><t>" + std::string(value) +
           "</t></is></c>";
  };
  auto merges = [](const std::vector<std::string>& refs) {
    std::string xml = "<mergeCells count=\"" + std::to_string(refs.size()) + "\">";
    for (const std::string& ref : refs) xml += "<mergeCell ref=\"" + ref + "\"/>";
    return xml + "</mergeCells>";
  };
  // A luminaire merged down over the circuits it serves, its load too; D5:E6 merged empty over
  // a value that Excel no longer shows.
  const std::string sheet =
      "<worksheet xmlns=\"" + std::string(Main) + "\"><sheetData><row r=\"1\">" +
      text("A1", "回路") + text("B1", "灯具") + "</row><row r=\"2\">" + text("A2", "WL1") +
      text("B2", "高压钠灯") +
      "<c r=\"C2\" s=\"0\"><v>100</v></c><c r=\"F2\"><v>7</v></c></row>"
      "<row r=\"3\">" +
      text("A3", "WL2") + "<c r=\"B3\"/><c r=\"C3\"><v>5</v></c>" + text("D3", "x") +
      "</row><row r=\"4\">" + text("A4", "WL3") + "</row><row r=\"6\">" + text("E6", "hidden") +
      "</row></sheetData>" + merges({"B2:B4", "C2:C3", "D3:E3", "F2:G2", "E5:D6"}) + "</worksheet>";
  const TSheetRows read = Read(Archive(Workbook({{"S", sheet}})));
  EXPECT_EQ(read.rows, (TRows{{"回路", "灯具"},
                              {"WL1", "高压钠灯", "100", "", "", "7", "7"},
                              {"WL2", "高压钠灯", "100", "x", "x"},
                              {"WL3", "高压钠灯"}}));
  EXPECT_EQ(NumbersOf(read, 1),
            (TNumbers{{2, "100", "General"}, {5, "7", "General"}, {6, "7", "General"}}));
  EXPECT_EQ(NumbersOf(read, 2), (TNumbers{{2, "100", "General"}}));
  EXPECT_EQ(NumbersOf(read, 3), TNumbers{});
  const std::vector<std::tuple<long long, long long, long long, long long>> expected = {
      {2, 2, 4, 2}, {2, 3, 3, 3}, {3, 4, 3, 5}, {2, 6, 2, 7}, {5, 4, 6, 5}};
  std::vector<std::tuple<long long, long long, long long, long long>> ranges;
  for (const TCellRange& range : read.merges) {
    ranges.emplace_back(range.firstRow, range.firstColumn, range.lastRow, range.lastColumn);
  }
  EXPECT_EQ(ranges, expected);

  const std::string a1 = "<sheetData><row r=\"1\">" + text("A1", "x") + "</row></sheetData>";
  auto sheetWith = [&](const std::vector<std::string>& refs) {
    return "<worksheet xmlns=\"" + std::string(Main) + "\">" + a1 + merges(refs) + "</worksheet>";
  };
  // The cells that merges would fill count against the limit. The whole sheet is 16384 × 1048576
  // cells. Each A1:XFD256 range is 16384 × 256 = 4,194,304 cells, half the limit of 8,388,608.
  // Three copies of it make 12,582,912, so repeated ranges are counted each time. Malformed
  // references name the sheet and the reference.
  const struct {
    const char* name;
    std::vector<std::string> refs;
    std::string message;
  } refused[] = {
      {"the whole sheet", {"A1:XFD1048576"}, "工作表超过 8388608 个单元格"},
      {"the same cells many times",
       {"A1:XFD256", "A1:XFD256", "A1:XFD256"},
       "工作表超过 8388608 个单元格"},
      {"a row of nought", {"A0:B2"}, "工作簿已损坏: 工作表 'S' 中的合并单元格 'A0:B2' 有误"},
      {"past the last column",
       {"B2:XFE3"},
       "工作簿已损坏: 工作表 'S' 中的合并单元格 'B2:XFE3' 有误"},
      {"no end", {"A1:"}, "工作簿已损坏: 工作表 'S' 中的合并单元格 'A1:' 有误"},
      {"three ends", {"A1:B2:C3"}, "工作簿已损坏: 工作表 'S' 中的合并单元格 'A1:B2:C3' 有误"},
      {"no reference", {""}, "工作簿已损坏: 工作表 'S' 中的合并单元格 '' 有误"},
      {"digits first", {"1A:2B"}, "工作簿已损坏: 工作表 'S' 中的合并单元格 '1A:2B' 有误"},
  };
  for (const auto& one : refused) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(ErrorOf(Archive(Workbook({{"S", sheetWith(one.refs)}}))), one.message);
  }
  // A number's copies count once more: a third of the limit copied is refused.
  const std::string number = "<worksheet xmlns=\"" + std::string(Main) +
                             "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>0.5</v></c></row>"
                             "</sheetData>" +
                             merges({"A1:XFD180"}) + "</worksheet>";
  EXPECT_EQ(ErrorOf(Archive(Workbook({{"S", number}}))), "工作表超过 8388608 个单元格");
}

// Writes value as four little-endian bytes starting at the given offset, which is the byte order
// of zip header fields. The caller must leave room for all four bytes.
void Patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Offset of the which-th central-directory record, counted from 0. Each search starts four bytes
// past the previous signature. If no such record exists, the result is npos.
std::size_t CentralRecord(const std::string& archive, int which) {
  std::size_t at = 0;
  for (int i = 0; i <= which; ++i) at = archive.find("PK\x01\x02", i == 0 ? 0 : at + 4);
  return at;
}

// Zeros deflated by zlib itself, streamed, so that the test never holds them inflated.
std::string DeflatedZeros(std::size_t count) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  for (std::size_t left = count;;) {
    const std::size_t piece = std::min(left, zeros.size());
    left -= piece;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(piece);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      result = deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    if (result == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

// One entry of `actual` zeros, deflated as `raw`, whose headers declare `declared` bytes.
std::string Bomb(const std::string& raw, std::size_t actual, std::uint32_t declared) {
  std::string archive = Archive({{"xl/workbook.xml", "x"}}, TZipMethod::Stored);
  uLong crc = crc32_z(0, nullptr, 0);
  const std::string zeros(1 << 20, '\0');
  for (std::size_t left = actual; left > 0;) {
    const std::size_t piece = std::min(left, zeros.size());
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(zeros.data()), piece);
    left -= piece;
  }
  // Rebuilt by hand around the zeros: one local header, one directory record.
  const std::size_t central = CentralRecord(archive, 0);
  std::string local = archive.substr(0, central);
  std::string directory = archive.substr(central);
  // A zip local header's fixed part is 30 bytes, and the name "xl/workbook.xml" is 15 bytes, so
  // offset 45 is the stored "x".
  local.replace(30 + 15, 1, raw);
  for (std::string* header : {&local, &directory}) {
    // Zip field offsets: in the local header, method is at 8 and CRC, compressed size and
    // uncompressed size at 14, 18 and 22. In the central record, method is at 10 and those three
    // fields at 16, 20 and 24. So base - 6 is the method, and 8 means deflated.
    const std::size_t base = header == &local ? 14 : 16;
    (*header)[base - 6] = 8;  // deflated
    Patch32(*header, base, static_cast<std::uint32_t>(crc));
    Patch32(*header, base + 4, static_cast<std::uint32_t>(raw.size()));
    Patch32(*header, base + 8, declared);
  }
  // The directory moved by raw.size() - 1 bytes. Offset 16 of the end-of-directory record holds
  // where the central directory starts, so it is set to the new local part's length.
  const std::size_t end = directory.find("PK\x05\x06");
  Patch32(directory, end + 16, static_cast<std::uint32_t>(local.size()));
  return local + directory;
}

TEST(Workbook, DamagedOrHostileArchivesAreRefused) {
  // 300 MiB of zeros, above the 256 MiB cap on what a workbook may inflate to.
  constexpr std::size_t BombBytes = std::size_t{300} << 20;
  const std::string bomb = DeflatedZeros(BombBytes);
  // Stored, so "<v>1</v>" appears in the archive as written and can be changed in place below.
  const std::string good =
      Archive(Workbook({{"Sheet1", Sheet("<row><c><v>1</v></c></row>")}}), TZipMethod::Stored);
  ASSERT_EQ(Read(good).rows, (TRows{{"1"}}));

  std::string badCrc = good;
  // Same length, new content: the sizes still agree and only the CRC check can catch the change.
  badCrc.replace(badCrc.find("<v>1</v>"), 8, "<v>2</v>");
  std::string encrypted = good;
  // Offset 8 of a central record is the general-purpose flag, and bit 0 marks encryption. Record 0
  // is sheet1.xml's, which is why the message names it.
  encrypted[CentralRecord(encrypted, 0) + 8] = 1;
  // Half the file leaves the end-of-central-directory record out.
  std::string cutShort = good.substr(0, good.size() / 2);

  // "bb" stored inside "a", and the directory's "bb" pointed at that copy.
  std::ostringstream innerOut;
  TZipWriter inner(innerOut);
  inner.Add("bb", "hidden", TZipMethod::Stored);
  inner.Finish();
  const std::string innerLocal = innerOut.str().substr(0, innerOut.str().find("PK\x01\x02"));
  // "a" stores a complete local header and data for "bb". Its local header is 30 + 1 bytes (name
  // "a"), so that inner header starts at 31. Offset 42 of a central record is the local-header
  // offset, so pointing "bb" there makes "bb" lie inside "a"'s data.
  std::string overlapping = Archive({{"a", innerLocal}, {"bb", "plain"}}, TZipMethod::Stored);
  Patch32(overlapping, CentralRecord(overlapping, 1) + 42, 30 + 1);

  const struct {
    const char* name;
    std::string archive;
    std::string message;
  } cases[] = {
      {"not a zip", "circuit,luminaire\nWL1,汞灯\n", "不是 .xlsx 工作簿"},
      {"empty file", "", "不是 .xlsx 工作簿"},
      {"an OLE file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10),
       "这是 Excel 97-2003 工作簿（.xls）、WPS 表格（.et）或加了密码的工作簿，不是 .xlsx：请在 "
       "Excel 或 WPS 中另存为 .xlsx 或 CSV"},
      {"cut short", cutShort, "工作簿已损坏: 文件不完整，找不到 zip 目录"},
      {"bad CRC", badCrc, "工作簿已损坏: 条目 'xl/worksheets/sheet1.xml' 的校验和不符"},
      {"encrypted", encrypted, "工作簿已损坏: 条目 'xl/worksheets/sheet1.xml' 已加密"},
      {"overlapping", overlapping, "工作簿已损坏: 条目 'bb' 与其他条目重叠"},
      {"parent folder", Archive({{"xl/../../evil.xml", "x"}}),
       "工作簿已损坏: 条目 'xl/../../evil.xml' 的名字含有 '..'"},
      {"twice", Archive({{"xl/workbook.xml", "x"}, {"XL/Workbook.xml", "y"}}),
       "工作簿已损坏: 条目 'xl/workbook.xml' 出现了两次"},
      {"no workbook", Archive({{"word/document.xml", "<w:document/>"}}),
       "不是 .xlsx 工作簿: 其中没有 xl/workbook.xml"},
      {"empty archive", Archive({}), "不是 .xlsx 工作簿: 其中没有 xl/workbook.xml"},
      {"no sheet", Archive(Workbook({})), "工作簿中没有工作表"},
      {"not XML", Archive(Workbook({{"S", "<worksheet><sheetData><row></sheetData>"}})),
       "工作簿已损坏: 工作表 'S' 不是有效的 XML"},
      {"another root", Archive(Workbook({{"S", "<chartsheet/>"}})),
       "工作簿已损坏: 工作表 'S' 不是预期的文档"},
      {"a DTD", Archive(Workbook({{"S", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Sheet("")}})),
       "工作簿已损坏: 工作表 'S' 不是有效的 XML"},
      {"a run of <", Archive(Workbook({{"S", Sheet("<row><c>" + std::string(20000, '<') + "")}})),
       "工作簿已损坏: 工作表 'S' 不是有效的 XML"},
      {"deeper than rapidxml may go",
       [] {
         std::string deep;
         for (int i = 0; i < 200; ++i) deep += "<is>";
         return Archive(Workbook({{"S", Sheet("<row><c>" + deep)}}));
       }(),
       "工作簿已损坏: 工作表 'S' 嵌套过深"},
      {"no such shared string",
       Archive(Workbook({{"S", Sheet("<row><c t=\"s\"><v>0</v></c></row>")}})),
       "工作簿已损坏: 工作表 'S' 引用了不存在的共享字符串 0"},
      {"beyond the last column",
       Archive(Workbook({{"S", Sheet("<row><c r=\"XFE1\"><v>1</v></c></row>")}})),
       "工作簿已损坏: 工作表 'S' 中的单元格 'XFE1' 有误"},
      {"beyond the last row", Archive(Workbook({{"S", Sheet("<row r=\"1048577\"/>")}})),
       "工作簿已损坏: 工作表 'S' 中的行号 '1048577' 有误"},
      {"too many cells",
       Archive(Workbook({{"S",
                          [] {
                            std::string rows;
                            for (int row = 1; row <= 600; ++row) {
                              rows += "<row r=\"" + std::to_string(row) +
                                      "\"><c r=\"XFD1\"><v>1</v></c></row>";
                            }
                            return Sheet(rows);
                          }()}})),
       "工作表超过 8388608 个单元格"},
      // 300 MiB of zeros in about 300 KiB, declared honestly: refused before inflating.
      {"zip bomb", Bomb(bomb, BombBytes, BombBytes), "工作簿解压后超过 256 MiB"},
      // The same declared small: inflating stops one byte past the declared size.
      {"zip bomb declared small", Bomb(bomb, BombBytes, 1000),
       "工作簿已损坏: 条目 'xl/workbook.xml' 的大小与记录不符"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(ErrorOf(one.archive), one.message);
  }
}

// Inflate refuses output larger than its limit. 4 MiB of zeros with a limit of 4 MiB - 1 throws
// EInflateLimit, and the exact limit succeeds. A stream cut in half is a damaged workbook, not a
// limit case.
TEST(Workbook, InflatingStopsAtTheLimitAndTheCapCoversEveryEntry) {
  constexpr std::size_t Zeros = std::size_t{4} << 20;
  const std::string zeros = DeflatedZeros(Zeros);
  EXPECT_THROW(Inflate(zeros, Zeros - 1), EInflateLimit);
  EXPECT_EQ(Inflate(zeros, Zeros), std::string(Zeros, '\0'));
  EXPECT_THROW(Inflate(zeros.substr(0, zeros.size() / 2), Zeros), EWorkbookError);
  EXPECT_EQ(Inflate(Deflate("abc"), 3), "abc");
  // A TDeflater fed 2000 pieces must inflate to their concatenation, so output written between
  // pieces joins up correctly.
  TDeflater pieces;
  std::string whole;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece = "<row r=\"" + std::to_string(i) + "\"/>";
    pieces.Add(piece);
    whole += piece;
  }
  EXPECT_EQ(Inflate(pieces.Finish(), whole.size()), whole);
  // 0xCBF43926 is the CRC-32 check value of "123456789". Passing a CRC as the second argument
  // continues it, so "1234567" then "89" gives the same result.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("89", Crc32("1234567")), 0xCBF43926u);

  // Two entries of 129 MiB: each alone fits the cap, not both; the second is refused unread.
  constexpr std::size_t Half = std::size_t{129} << 20;
  std::ostringstream out;
  TZipWriter writer(out);
  // "a" is 129 MiB stored, and "b" is a deflated "x".
  writer.Add("a", std::string(Half, '\0'), TZipMethod::Stored);
  writer.Add("b", "x");
  writer.Finish();
  std::string archive = out.str();
  // Offset 24 of a central record is the uncompressed size. Declaring "b" as 129 MiB makes the two
  // together 258 MiB, over the 256 MiB cap, while each alone is under it.
  Patch32(archive, CentralRecord(archive, 1) + 24, static_cast<std::uint32_t>(Half));
  // Opening the archive does not apply the cap. Each Read adds its entry's declared size to a
  // running total, so reading "a" succeeds and "b" is refused before it is inflated.
  TZipReader zip(archive);
  EXPECT_EQ(zip.Read(*zip.Find("a")).size(), Half);
  try {
    zip.Read(*zip.Find("b"));
    ADD_FAILURE() << "read past the cap";
  } catch (const EWorkbookError& error) {
    EXPECT_STREQ(error.what(), "工作簿解压后超过 256 MiB");
  }
}

// Spreadsheets of other kinds say what they are and what to do, as the program shows it.
TEST(Workbook, OtherSpreadsheetsAreRefusedWithWhatToDo) {
  const std::string saveAs = "，不是 .xlsx：请在 Excel 或 WPS 中另存为 .xlsx 或 CSV";
  // The first eight bytes are the signature tested below. Cutting that signature in half makes the
  // last case.
  const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\x3E\0\x03\0", 14);
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"Excel 97-2003, WPS or encrypted", compound + std::string(500, '\0'),
       "这是 Excel 97-2003 工作簿（.xls）、WPS 表格（.et）或加了密码的工作簿" + saveAs},
      {"OpenDocument",
       Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml", "<office:document-content/>"},
                {"META-INF/manifest.xml", "<manifest:manifest/>"}},
               TZipMethod::Stored),
       "这是 OpenDocument 表格（.ods）" + saveAs},
      {"an OpenDocument template",
       Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet-template"}}),
       "这是 OpenDocument 表格（.ods）" + saveAs},
      {"an OpenDocument text", Archive({{"mimetype", "application/vnd.oasis.opendocument.text"}}),
       "不是 .xlsx 工作簿: 其中没有 xl/workbook.xml"},
      {"only the signature's first half", std::string("\xD0\xCF\x11\xE0\0\0\0\0", 8),
       "不是 .xlsx 工作簿"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    // The first four bytes suffice for both quick checks, even in the last case, which the full
    // read then refuses with the generic message. Three bytes are not enough.
    EXPECT_TRUE(LooksLikeSpreadsheet(one.bytes.substr(0, 4)));
    EXPECT_TRUE(LooksLikeWorkbook(one.bytes.substr(0, 4)));
    EXPECT_EQ(ErrorOf(one.bytes), one.message);
  }
  EXPECT_FALSE(LooksLikeSpreadsheet("\xD0\xCF\x11"));
  EXPECT_FALSE(LooksLikeWorkbook("circuit,luminaire"));
}

// Both a local-header signature and an end-of-directory signature (as an empty archive begins)
// count as zip. "PK" alone does not.
TEST(Workbook, LooksLikeZip) {
  EXPECT_TRUE(LooksLikeZip("PK\x03\x04rest"));
  EXPECT_TRUE(LooksLikeZip("PK\x05\x06"));
  EXPECT_FALSE(LooksLikeZip("PK"));
  EXPECT_FALSE(LooksLikeZip("circuit,luminaire"));
  EXPECT_FALSE(LooksLikeZip("\xD0\xCF\x11\xE0"));
}

}  // namespace
}  // namespace vd::schedule

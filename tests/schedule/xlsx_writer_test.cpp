// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook writer's number formats and merged cells, read back from the parts it wrote: each
// number cell points at a cell format of its number format and colour, the codes that are not
// Excel's own stand in numFmts as given, merges follow the sheet's data; a workbook of texts
// alone is what it was before there were formats and merges.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml.hpp>

#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"

namespace vd::schedule {
namespace {

// Returns the named part's bytes from the archive, or an empty string when the archive has no such
// part.
std::string PartOf(const std::string& archive, std::string_view name) {
  TZipReader zip(archive);
  const TZipEntry* entry = zip.Find(name);
  return entry ? zip.Read(*entry) : std::string();
}

// Runs Finish into a string stream and returns the whole archive as bytes, which PartOf and
// ReadWorkbook then open.
std::string Finished(TWorkbookWriter& writer) {
  std::ostringstream out;
  writer.Finish(out);
  return out.str();
}

// One parsed part; rapidxml refuses what is not well-formed XML.
class TParsed {
 public:
  // rapidxml parses in place and needs a mutable, NUL-terminated buffer, so the terminator is
  // appended first. text_ is declared before document_, so it is built first, and the parsed nodes
  // keep pointing into it for as long as this object lives.
  explicit TParsed(std::string xml) : text_(std::move(xml)) {
    text_.push_back('\0');
    document_.parse<rapidxml::parse_default>(text_.data());
  }
  // Without parse_declaration_node, the XML declaration is not kept as a node, so the first node
  // is the root element, such as styleSheet or worksheet.
  const rapidxml::xml_node<>& Root() const { return *document_.first_node(); }

 private:
  std::string text_;
  rapidxml::xml_document<> document_;
};

// An absent attribute and an empty one both come back as "", so callers cannot tell the two apart.
std::string AttributeOf(const rapidxml::xml_node<>& node, const char* name) {
  const rapidxml::xml_attribute<>* attribute = node.first_attribute(name);
  return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// A null parent yields no children, so an optional element that is missing reads as an empty list
// rather than a crash.
std::vector<const rapidxml::xml_node<>*> Children(const rapidxml::xml_node<>* parent,
                                                  const char* name) {
  std::vector<const rapidxml::xml_node<>*> children;
  if (parent == nullptr) return children;
  for (auto* child = parent->first_node(name); child; child = child->next_sibling(name)) {
    children.push_back(child);
  }
  return children;
}

// What styles.xml says of a cell format, and the codes of its own number formats.
struct TCellFormat {
  // Both ids are kept as the attribute text, compared as strings, and parsed to numbers only where
  // a range is checked.
  std::string numFmtId, fontId;
};
struct TStyles {
  // Kept in cellXfs order, so a cell's s value is an index into this vector.
  std::vector<TCellFormat> cellFormats;
  // Maps numFmtId to formatCode, taken only from numFmts entries, which hold formats that are not
  // built in.
  std::map<std::string, std::string> codes;
};

// Checks that each count attribute matches the number of its children, so a mismatch fails the
// test even when the ids are right.
TStyles StylesOf(const std::string& archive) {
  const TParsed styles(PartOf(archive, "xl/styles.xml"));
  TStyles read;
  const auto* numFmts = styles.Root().first_node("numFmts");
  const auto formats = Children(numFmts, "numFmt");
  // numFmts may be absent when only built-in formats are used; its count is checked only if it is
  // there.
  if (numFmts) {
    EXPECT_EQ(AttributeOf(*numFmts, "count"), std::to_string(formats.size()));
  }
  for (const auto* format : formats) {
    read.codes[AttributeOf(*format, "numFmtId")] = AttributeOf(*format, "formatCode");
  }
  const auto* cellXfs = styles.Root().first_node("cellXfs");
  const auto xfs = Children(cellXfs, "xf");
  // cellXfs is read unconditionally, because every workbook this writer makes is expected to carry
  // it.
  EXPECT_EQ(AttributeOf(*cellXfs, "count"), std::to_string(xfs.size()));
  for (const auto* xf : xfs) {
    read.cellFormats.push_back({AttributeOf(*xf, "numFmtId"), AttributeOf(*xf, "fontId")});
  }
  return read;
}

// Each cell's name and the cell format it points at ("0" where it names none).
std::map<std::string, std::string> CellFormatsOf(const std::string& archive) {
  // Keyed by the r reference, for example "B3"; a cell without s uses cell format 0, hence the "0"
  // default.
  const TParsed sheet(PartOf(archive, "xl/worksheets/sheet1.xml"));
  std::map<std::string, std::string> cells;
  for (const auto* row : Children(sheet.Root().first_node("sheetData"), "row")) {
    for (const auto* cell : Children(row, "c")) {
      const std::string format = AttributeOf(*cell, "s");
      cells[AttributeOf(*cell, "r")] = format.empty() ? "0" : format;
    }
  }
  return cells;
}

// Each case has the code asked for, the colour, the built-in numFmtId or "custom", the expected
// font (0 plain, 1 green, 2 red) and, for custom ones, the code expected back in numFmts.
TEST(WorkbookWriter, NumberCellsPointAtACellFormatOfTheirFormatAndColour) {
  // numFmtId "custom" is one from 164 up whose code in numFmts is the code given.
  const struct {
    const char* name;
    std::string code;
    TCellStyle style;
    std::string numFmtId, fontId, codeRead;
  } cases[] = {
      {"percent", "0.00%", TCellStyle::Plain, "10", "0", ""},
      {"percent green", "0.00%", TCellStyle::Green, "10", "1", ""},
      {"percent red", "0.00%", TCellStyle::Red, "10", "2", ""},
      {"whole", "0", TCellStyle::Red, "1", "2", ""},
      {"two places", "0.00", TCellStyle::Plain, "2", "0", ""},
      {"thousands", "#,##0.00", TCellStyle::Green, "4", "1", ""},
      {"whole percent", "0%", TCellStyle::Plain, "9", "0", ""},
      {"text", "@", TCellStyle::Plain, "49", "0", ""},
      {"General", "General", TCellStyle::Plain, "0", "0", ""},
      {"General green", "General", TCellStyle::Green, "0", "1", ""},
      {"empty code", "", TCellStyle::Red, "0", "2", ""},
      {"one place", "0.0", TCellStyle::Plain, "custom", "0", "0.0"},
      {"one place red", "0.0", TCellStyle::Red, "custom", "2", "0.0"},
      {"date", "yyyy-mm-dd", TCellStyle::Plain, "custom", "0", "yyyy-mm-dd"},
      {"quoted unit", "0.0\" m\"", TCellStyle::Plain, "custom", "0", "0.0\" m\""},
      {"markup", "[<0.05]\"<&>\"0.00%;'x'", TCellStyle::Green, "custom", "1",
       "[<0.05]\"<&>\"0.00%;'x'"},
      {"Chinese", "0.00\"米\"", TCellStyle::Plain, "custom", "0", "0.00\"米\""},
      {"invalid UTF-8", "0\"\xFF\"", TCellStyle::Plain, "custom", "0", "0\"\xEF\xBF\xBD\""},
      {"spacing underscore", "#,##0.00_);(#,##0.00)", TCellStyle::Plain, "custom", "0",
       "#,##0.00_);(#,##0.00)"},
  };
  // The header text takes row 1, so case i lands in row i + 2.
  TWorkbookWriter writer("formats");
  writer.Text("value");
  writer.EndRow();
  std::map<std::string, int> handles;
  for (const auto& one : cases) {
    // Asking twice for the same code must give the same handle.
    const int handle = writer.NumberFormat(one.code);
    EXPECT_EQ(writer.NumberFormat(one.code), handle) << one.name;
    // Handles differ but for the names of General.
    const std::string format = one.numFmtId == "0" ? "General" : one.code;
    // emplace keeps the first handle stored for a key, so a later case with the same code must
    // match that handle.
    const auto [known, added] = handles.emplace(format, handle);
    EXPECT_EQ(known->second, handle) << one.name;
    // Every other code seen so far must have a different handle; "percent" and "percent green"
    // share one key and so are not compared with each other.
    for (const auto& [code, other] : handles) {
      if (code != format) {
        EXPECT_NE(other, handle) << one.name << " and '" << code << "'";
      }
    }
    // Two numbers per row, in A and B, with the same handle and colour; the check below needs both
    // to carry the same s.
    writer.Number("0.0349", handle, one.style);
    // The same format and colour again: no second cell format.
    writer.Number("4", handle, one.style);
    writer.EndRow();
  }
  const std::string archive = Finished(writer);

  const TStyles styles = StylesOf(archive);
  const std::map<std::string, std::string> cells = CellFormatsOf(archive);
  // The three General cell formats (plain, green, red) are always present. For these cases, the 16
  // distinct non-General code and colour pairs add 16 more, so 19 are expected.
  std::size_t expectedFormats = 3;
  std::map<std::pair<std::string, TCellStyle>, bool> pairs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& one = cases[i];
    SCOPED_TRACE(one.name);
    const std::string row = std::to_string(i + 2);
    const std::string first = cells.at("A" + row);
    EXPECT_EQ(cells.at("B" + row), first);
    // The s value indexes cellXfs, so it must be below their count.
    const std::size_t index = std::stoul(first);
    ASSERT_LT(index, styles.cellFormats.size());
    const TCellFormat& format = styles.cellFormats[index];
    EXPECT_EQ(format.fontId, one.fontId);
    // A custom code gets an id of 164 or above, and its numFmt must hold the given code, XML
    // escapes undone. The invalid byte 0xFF comes back as the UTF-8 replacement character.
    if (one.numFmtId == "custom") {
      EXPECT_GE(std::stoi(format.numFmtId), 164);
      // "none" stands in for a missing numFmt, so the comparison fails instead of throwing from
      // at.
      EXPECT_EQ(styles.codes.count(format.numFmtId) ? styles.codes.at(format.numFmtId) : "none",
                one.codeRead);
    } else {
      // Built-in codes are written by id alone, with no numFmt entry of their own.
      EXPECT_EQ(format.numFmtId, one.numFmtId);
      EXPECT_EQ(styles.codes.count(format.numFmtId), 0u);
    }
    // General cells reuse the first three formats; each other pair counts once, however many rows
    // use it.
    if (one.numFmtId != "0" && pairs.emplace(std::pair(one.code, one.style), true).second) {
      ++expectedFormats;
    }
  }
  EXPECT_EQ(styles.cellFormats.size(), expectedFormats);
  // Today's three come first, so that texts keep theirs.
  ASSERT_GE(styles.cellFormats.size(), 3u);
  // Cell formats 0 to 2 must be General with fonts 0, 1 and 2, the same as the text colours use,
  // so text cells keep their s values.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(styles.cellFormats[i].numFmtId, "0");
    EXPECT_EQ(styles.cellFormats[i].fontId, std::to_string(i));
  }
  std::vector<std::string> stored;
  // The stored text read back must be exactly what was passed to Number, not the value as a format
  // would show it.
  const TSheetRows read = ReadWorkbook(archive, "", ".");
  for (const TSheetNumber& number : read.numbers.at(1)) {
    stored.push_back(number.stored);
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"0.0349", "4"}));
}

// Formats asked for but never used by a cell, an empty number among them, leave the workbook as
// it was before formats: these are its parts as they were then.
TEST(WorkbookWriter, AWorkbookOfTextsAndGeneralNumbersIsWrittenAsBefore) {
  // Expected byte for byte: three fonts (plain, green, red) and three General cell formats, with
  // no numFmts.
  constexpr std::string_view Styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"3\">"
      "<font><sz val=\"11\"/><name val=\"等线\"/><family val=\"2\"/><charset val=\"134\"/></font>"
      "<font><sz val=\"11\"/><color rgb=\"FF008000\"/><name val=\"等线\"/><family val=\"2\"/>"
      "<charset val=\"134\"/></font>"
      "<font><sz val=\"11\"/><color rgb=\"FFFF0000\"/><name val=\"等线\"/><family val=\"2\"/>"
      "<charset val=\"134\"/></font>"
      "</fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
      "xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
      "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
      "</cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>";
  // C2 has no s because a General number in the plain colour uses format 0; D2 is missing because
  // its number is empty; and no mergeCells are written.
  constexpr std::string_view Sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheetViews><sheetView workbookViewId=\"0\">"
      "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
      "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
      "</sheetView></sheetViews>"
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>circuit</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>cu_1ph</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>ok</t></is></c>"
      "<c r=\"B2\" s=\"2\" t=\"inlineStr\"><is><t>high</t></is></c><c r=\"C2\"><v>3.49</v></c>"
      "<c r=\"E2\"><v>100</v></c></row></sheetData></worksheet>";
  const struct {
    const char* name;
    std::string_view general;
    std::string_view asked;
  } cases[] = {
      {"no format asked", "", ""},
      {"General by name, custom asked", "General", "0.0"},
      {"empty code, built-in asked", "", "0.00%"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    TWorkbookWriter writer("results");
    // Handle 0 is passed when nothing is asked; otherwise a format is asked for here but used only
    // by the empty cell.
    const int asked = one.asked.empty() ? 0 : writer.NumberFormat(one.asked);
    writer.Text("circuit");
    writer.Text("cu_1ph");
    writer.EndRow();
    writer.Text("ok", TCellStyle::Green);
    writer.Text("high", TCellStyle::Red);
    // Both "General" and "" must resolve to the General handle, so C2 gets no s.
    writer.Number("3.49", writer.NumberFormat(one.general));
    // An empty number writes no cell, so its format and colour never reach styles.xml.
    writer.Number("", asked, TCellStyle::Red);
    writer.Number("100");
    // A one-cell merge, C2 to C2, writes no mergeCells.
    writer.Merge({.firstRow = 2, .firstColumn = 3, .lastRow = 2, .lastColumn = 3});
    const std::string archive = Finished(writer);
    // Compared byte for byte, so any extra element or attribute fails.
    EXPECT_EQ(PartOf(archive, "xl/styles.xml"), Styles);
    EXPECT_EQ(PartOf(archive, "xl/worksheets/sheet1.xml"), Sheet);
  }
}

// Ranges are given as firstRow, firstColumn, lastRow, lastColumn. Single cells and repeated ranges
// are dropped. Each case shows which of two overlapping ranges is written, and the kept ones
// appear in the order given.
TEST(WorkbookWriter, MergesFollowTheSheetsDataEachOnceAndApart) {
  const struct {
    const char* name;
    std::vector<TCellRange> given;
    // Swapped ends are put in order: {3, 28, 2, 26} becomes rows 2 to 3 and columns 26 to 28, that
    // is Z2:AB3.
    std::string written;  // between </sheetData> and </worksheet>
  } cases[] = {
      {"none", {}, ""},
      {"one column",
       {{2, 2, 3, 2}},
       "<mergeCells count=\"1\"><mergeCell ref=\"B2:B3\"/></mergeCells>"},
      {"one cell left out",
       {{2, 2, 2, 2}, {1, 1, 1, 3}},
       "<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>"},
      {"given bottom-up, right to left",
       {{3, 28, 2, 26}},
       "<mergeCells count=\"1\"><mergeCell ref=\"Z2:AB3\"/></mergeCells>"},
      {"in the order given, touching",
       {{5, 1, 6, 1}, {2, 2, 3, 2}, {2, 3, 3, 4}, {4, 2, 4, 4}},
       "<mergeCells count=\"4\"><mergeCell ref=\"A5:A6\"/><mergeCell ref=\"B2:B3\"/>"
       "<mergeCell ref=\"C2:D3\"/><mergeCell ref=\"B4:D4\"/></mergeCells>"},
      {"twice",
       {{2, 2, 3, 2}, {2, 2, 3, 2}},
       "<mergeCells count=\"1\"><mergeCell ref=\"B2:B3\"/></mergeCells>"},
      {"the higher one stays",
       {{3, 1, 4, 2}, {2, 2, 3, 3}},
       "<mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/></mergeCells>"},
      {"the first given stays on one row",
       {{2, 3, 2, 5}, {2, 1, 3, 3}},
       "<mergeCells count=\"1\"><mergeCell ref=\"C2:E2\"/></mergeCells>"},
      {"inside a tall one",
       {{1, 2, 10, 2}, {4, 1, 4, 3}, {11, 1, 11, 3}, {5, 3, 6, 3}},
       "<mergeCells count=\"3\"><mergeCell ref=\"B1:B10\"/><mergeCell ref=\"A11:C11\"/>"
       "<mergeCell ref=\"C5:C6\"/></mergeCells>"},
      {"a wide one left of",
       {{2, 1, 2, 4}, {1, 6, 3, 7}, {3, 1, 3, 7}},
       "<mergeCells count=\"2\"><mergeCell ref=\"A2:D2\"/><mergeCell ref=\"F1:G3\"/></mergeCells>"},
      {"Excel's last cell",
       {{MaxSheetRows - 1, MaxSheetColumns - 1, MaxSheetRows, MaxSheetColumns}},
       "<mergeCells count=\"1\"><mergeCell ref=\"XFC1048575:XFD1048576\"/></mergeCells>"},
  };
  // Each case starts a fresh writer, so merges from one case cannot leak into the next.
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    TWorkbookWriter writer("merges");
    writer.Text("circuit");
    writer.EndRow();
    // The sheet data covers only A1 and A2, yet merges beyond that data are still written.
    writer.Number("1");
    for (const TCellRange& range : one.given) writer.Merge(range);
    const std::string archive = Finished(writer);
    const std::string sheet = PartOf(archive, "xl/worksheets/sheet1.xml");
    // mergeCells must come right after </sheetData> and right before </worksheet>; with no merges,
    // the two tags meet.
    const std::string end = "</sheetData>" + one.written + "</worksheet>";
    ASSERT_GE(sheet.size(), end.size());
    EXPECT_EQ(sheet.substr(sheet.size() - end.size()), end);
    // sheetViews must stay before sheetData.
    EXPECT_LT(sheet.find("</sheetViews>"), sheet.find("<sheetData>"));
    std::size_t written = 0;
    // The trailing space in the search text skips "<mergeCells", so only single merges are
    // counted, for example 4 in the "in the order given" case.
    for (std::size_t at = 0; (at = one.written.find("<mergeCell ", at)) != std::string::npos;
         ++at) {
      ++written;
    }
    // The reader must return one merge for each mergeCell written.
    EXPECT_EQ(ReadWorkbook(archive, "", ".").merges.size(), written) << "each read back";
  }
}

// Merge must throw EWorkbookError whose message names the row limit 1048576 or the column limit
// 16384, as an error for too many cells would.
TEST(WorkbookWriter, MergesPastExcelsLimitsAreRefusedAsCellsThereAre) {
  const struct {
    const char* name;
    TCellRange range;
    std::string message;
  } cases[] = {
      {"row", {2, 1, MaxSheetRows + 1, 1}, "结果超过 Excel 的 1048576 行"},
      {"row given first", {MaxSheetRows + 1, 1, 2, 1}, "结果超过 Excel 的 1048576 行"},
      {"column", {1, 2, 1, MaxSheetColumns + 1}, "结果超过 Excel 的 16384 列"},
      {"one cell past both",
       {MaxSheetRows + 1, MaxSheetColumns + 1, MaxSheetRows + 1, MaxSheetColumns + 1},
       "结果超过 Excel 的 16384 列"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    TWorkbookWriter writer("limits");
    writer.Text("x");
    try {
      writer.Merge(one.range);
      // Reaching this line means Merge accepted the range, which fails the case.
      ADD_FAILURE() << "no error";
    } catch (const EWorkbookError& error) {
      EXPECT_EQ(error.what(), one.message);
    }
  }
}

}  // namespace
}  // namespace vd::schedule

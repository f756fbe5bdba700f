// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <optional>

#include "schedule/formats/markup.h"
#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

constexpr std::string_view Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The attributes are the writer's own names and numbers and the sheet's name, already made fit
// for Excel: XML's references are all they need.
constexpr TMarkupStyle PartMarkup{.text = TXmlEscaping::Excel, .attributes = TXmlEscaping::Plain};
constexpr std::size_t MaxSheetNameUnits = 31;  // UTF-16 units, as Excel counts
// Pieces this large deflate as fast as the whole, in a buffer that stays in the cache.
constexpr std::size_t FlushBytes = std::size_t{1} << 18;

constexpr std::string_view ContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";

constexpr std::string_view PackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";

constexpr std::string_view WorkbookRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

constexpr std::string_view CoreProperties =
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<dc:creator>voltage-drop-schedule</dc:creator></cp:coreProperties>";

constexpr std::string_view AppProperties =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<Application>voltage-drop-schedule</Application></Properties>";

// The font of a Chinese Excel's new workbook; cell formats 1 and 2 are it in green and in red.
constexpr std::string_view Styles =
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
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

constexpr std::string_view SheetViews =
    "<sheetViews><sheetView workbookViewId=\"0\">"
    "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
    "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
    "</sheetView></sheetViews>";

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// "A1", "XFD1048576"
void AppendCellName(std::string& out, int column, long long row) {
  char letters[4];
  int count = 0;
  for (; column > 0; column = (column - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (column - 1) % 26);
  }
  while (count > 0) out += letters[--count];
  AppendNumber(out, row);
}

// The longest start of the text within `units` UTF-16 units, whole characters.
std::string_view Cut(std::string_view utf8, std::size_t units) {
  if (utf8.size() <= units) return utf8;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const text::TDecoded decoded = text::DecodeUtf8(utf8.substr(at));
    const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
    const std::size_t need = decoded.code > 0xFFFF ? 2 : 1;
    if (need > units) break;
    units -= need;
    at += length;
  }
  return utf8.substr(0, at);
}

std::string SheetNameFrom(const std::string& name) {
  std::string fitted;
  for (char32_t code : text::CodePoints(Cut(text::RepairedUtf8(name), MaxSheetNameUnits))) {
    if (std::u32string_view(U":\\/?*[]").find(code) != std::u32string_view::npos || code < 0x20 ||
        code == 0xFFFE || code == 0xFFFF) {
      code = U'_';
    }
    text::AppendUtf8(fitted, code);
  }
  if (fitted.starts_with('\'')) fitted[0] = '_';
  if (fitted.ends_with('\'')) fitted.back() = '_';
  return fitted.empty() ? "Sheet1" : fitted;
}

std::string WorkbookPart(std::string_view sheetName) {
  std::string part(Declaration);
  TMarkupWriter xml(part, PartMarkup);
  xml.Open("workbook", {{"xmlns", MainNamespace}, {"xmlns:r", RelationshipsNamespace}});
  xml.Open("bookViews");
  xml.Empty("workbookView");
  xml.Close();
  xml.Open("sheets");
  xml.Empty("sheet", {{"name", sheetName}, {"sheetId", "1"}, {"r:id", "rId1"}});
  xml.Close();
  xml.Close();
  return part;
}

}  // namespace

TWorkbookWriter::TWorkbookWriter(std::string sheetName)
    : sheetName_(SheetNameFrom(sheetName)), xml_(sheet_, PartMarkup) {
  sheet_.reserve(FlushBytes + (std::size_t{1} << 16));
  sheet_ += Declaration;
  xml_.Open("worksheet", {{"xmlns", MainNamespace}, {"xmlns:r", RelationshipsNamespace}});
  sheet_ += SheetViews;
  xml_.Open("sheetData");
}

// The cells are nearly all of a sheet: written straight, not through the element writer, which
// would make writing a workbook a third slower; their texts are escaped as every text is.
void TWorkbookWriter::StartCell() {
  if (column_ > MaxSheetColumns) {
    throw EWorkbookError("结果超过 Excel 的 " + std::to_string(MaxSheetColumns) + " 列");
  }
  if (row_ > MaxSheetRows) {
    throw EWorkbookError("结果超过 Excel 的 " + std::to_string(MaxSheetRows) + " 行");
  }
  if (!rowOpen_) {
    sheet_ += "<row r=\"";
    AppendNumber(sheet_, row_);
    sheet_ += "\">";
    rowOpen_ = true;
  }
  sheet_ += "<c r=\"";
  AppendCellName(sheet_, column_, row_);
  sheet_ += '"';
}

void TWorkbookWriter::Text(std::string_view utf8, TCellStyle style) {
  ++column_;
  if (utf8.empty()) return;
  StartCell();
  // Cell formats 1 and 2 of Styles.
  if (style == TCellStyle::Green) sheet_ += " s=\"1\"";
  if (style == TCellStyle::Red) sheet_ += " s=\"2\"";
  sheet_ += " t=\"inlineStr\"><is><t";
  // A reader drops the blanks at the ends of a text unless told to keep them.
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  if (blank(utf8.front()) || blank(utf8.back())) sheet_ += " xml:space=\"preserve\"";
  sheet_ += '>';
  if (text::IsValidUtf8(utf8)) {
    AppendXmlEscaped(sheet_, Cut(utf8, MaxCellUnits), TXmlEscaping::Excel);
  } else {
    AppendXmlEscaped(sheet_, Cut(text::RepairedUtf8(utf8), MaxCellUnits), TXmlEscaping::Excel);
  }
  sheet_ += "</t></is></c>";
}

int TWorkbookWriter::NumberFormat(std::string_view) {
  return 0;
}

void TWorkbookWriter::Merge(const TCellRange&) {}

void TWorkbookWriter::Number(std::string_view plainDecimal, int, TCellStyle) {
  ++column_;
  if (plainDecimal.empty()) return;
  StartCell();
  sheet_ += "><v>";
  AppendXmlEscaped(sheet_, plainDecimal, TXmlEscaping::Plain);
  sheet_ += "</v></c>";
}

void TWorkbookWriter::EndRow() {
  if (rowOpen_) sheet_ += "</row>";
  rowOpen_ = false;
  ++row_;
  column_ = 0;
  if (sheet_.size() >= FlushBytes) Flush();
}

void TWorkbookWriter::Flush() {
  crc_ = Crc32(sheet_, crc_);
  size_ += sheet_.size();
  deflater_.Add(sheet_);
  sheet_.clear();
}

void TWorkbookWriter::Finish(std::ostream& out) {
  if (rowOpen_) EndRow();
  xml_.Close();
  xml_.Close();
  Flush();

  auto xml = [](std::string_view body) { return std::string(Declaration) + std::string(body); };
  TZipWriter zip(out);
  zip.Add("[Content_Types].xml", xml(ContentTypes));
  zip.Add("_rels/.rels", xml(PackageRelationships));
  zip.Add("docProps/app.xml", xml(AppProperties));
  zip.Add("docProps/core.xml", xml(CoreProperties));
  zip.Add("xl/workbook.xml", WorkbookPart(sheetName_));
  zip.Add("xl/_rels/workbook.xml.rels", xml(WorkbookRelationships));
  zip.Add("xl/styles.xml", xml(Styles));
  zip.AddDeflated("xl/worksheets/sheet1.xml", deflater_.Finish(), crc_, size_);
  zip.Finish();
}

}  // namespace vd::schedule

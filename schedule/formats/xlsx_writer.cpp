// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "core/contract.h"
#include "schedule/formats/markup.h"
#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"
#include "text/utf.h"

namespace vd::schedule {
namespace {

// Each part starts with this: the sheet in the constructor, WorkbookPart and StylesPart directly,
// and the fixed parts through the xml lambda in Finish.
constexpr std::string_view Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The attributes are the writer's own names and numbers and the sheet's name, already made fit
// for Excel: XML's references are all they need.
constexpr TMarkupStyle PartMarkup{.text = TXmlEscaping::Excel, .attributes = TXmlEscaping::Plain};
// Cut counts in these units, so 16 characters above U+FFFF would need 32 units and only 15 of them
// are kept.
constexpr std::size_t MaxSheetNameUnits = 31;  // UTF-16 units, as Excel counts
// Pieces this large deflate as fast as the whole, in a buffer that stays in the cache.
constexpr std::size_t FlushBytes = std::size_t{1} << 18;

// The parts named here are the ones Finish adds, and the sheet's part name has to match the target
// in WorkbookRelationships.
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

// The package's relationships point at the workbook and at the two property parts that Finish
// stores under docProps.
constexpr std::string_view PackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";

// The sheet element in WorkbookPart refers to rId1 here through its r:id attribute.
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

// The font of a Chinese Excel's new workbook; cell formats 1 and 2 are it in green and in red,
// and the fonts are the TCellStyles' in their order. A workbook's own number formats come before
// the fonts and its further cell formats after these three.
constexpr std::string_view StyleSheetStart =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
// The three fonts get ids 0, 1 and 2, and StylesPart uses static_cast<int>(style) as fontId, so
// their order has to follow TCellStyle's values.
constexpr std::string_view FontsToCellStyleFormats =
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
    "</cellStyleXfs>";
// These become cell formats 0, 1 and 2. Text writes s="1" and s="2" by these indexes without
// looking them up.
constexpr std::string_view FirstCellFormats =
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
// This must equal the number of xf elements in FirstCellFormats, because CellFormat numbers the
// added formats from here.
constexpr int FirstCellFormatsCount = 3;
constexpr std::string_view StylesEnd =
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Excel's built-in number formats that every Excel shows alike; the dates and times among them
// Excel shows in the system's own form, so those codes are written as they are.
struct TBuiltInFormat {
  // Excel's numFmtId for the format, written into a cell format's numFmtId by StylesPart.
  int id;
  // NumberFormat compares a caller's code with this exactly, case included.
  std::string_view code;
};
// A code found here gets its built-in id and is never written to numFmts. For example, "0.00"
// gives 2, but "0.000" becomes a custom format.
constexpr TBuiltInFormat BuiltInFormats[] = {
    {1, "0"},          {2, "0.00"},      {3, "#,##0"},  {4, "#,##0.00"},   {9, "0%"},
    {10, "0.00%"},     {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {45, "mm:ss"},
    {46, "[h]:mm:ss"}, {48, "##0.0E+0"}, {49, "@"},
};
// Ids below this are Excel's own. formatUses_ starts with this many entries so a built-in id
// indexes it directly, and custom codes get 164, 165 and so on in the order they are first asked
// for.
constexpr int FirstCustomFormat = 164;

// The first `rows` rows frozen. Built piece by piece: GCC 12 at -O3 warns falsely of an overlap
// in "x" + std::string.
std::string SheetViews(long long rows) {
  // The first cell below the frozen rows: for rows = 2 the pane splits at ySplit="2" and the
  // top-left cell is "A3".
  std::string first(1, 'A');
  first += std::to_string(rows + 1);
  std::string views = "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"";
  views += std::to_string(rows);
  views += "\" topLeftCell=\"";
  views += first;
  views +=
      "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"";
  views += first;
  views += "\" sqref=\"";
  views += first;
  views += "\"/></sheetView></sheetViews>";
  return views;
}

// 24 characters are enough for any long long, which takes at most 20 with its sign, so to_chars
// always fits.
void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// "A1", "XFD1048576"
void AppendCellName(std::string& out, int column, long long row) {
  // The column is bijective base 26, and letters come out least significant first and are then
  // reversed. For column 28, (27 % 26) gives 'B', then (27 / 26) = 1 gives 'A', so the name is
  // "AB". A column of 0 or less writes no letter.
  char letters[4];
  int count = 0;
  for (; column > 0; column = (column - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (column - 1) % 26);
  }
  while (count > 0) out += letters[--count];
  AppendNumber(out, row);
}

// Reached from StartCell and Merge, so neither writes anything past Excel's limits.
[[noreturn]] void PastLastColumn() {
  throw EWorkbookError("结果超过 Excel 的 " + std::to_string(MaxSheetColumns) + " 列");
}

[[noreturn]] void PastLastRow() {
  throw EWorkbookError("结果超过 Excel 的 " + std::to_string(MaxSheetRows) + " 行");
}

// Format 0 stands for Excel's General. Both "" and any ASCII casing of "general", such as
// "General", map to it.
bool IsGeneral(std::string_view code) {
  constexpr std::string_view General = "general";
  if (code.size() != General.size()) return code.empty();
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char ch =
        code[i] >= 'A' && code[i] <= 'Z' ? static_cast<char>(code[i] - 'A' + 'a') : code[i];
    if (ch != General[i]) return false;
  }
  return true;
}

// For each range, whether it stays: ranges taken from the top down, each left out where it
// overlaps one kept. The kept ranges that reach the row a range starts on all hold that row, so
// their columns are apart, and one look at the nearest to the left tells an overlap.
std::vector<bool> NonOverlapping(const std::vector<TCellRange>& ranges) {
  // Indexes are sorted instead of the ranges, so the result still lines up with the caller's
  // order.
  std::vector<std::size_t> order(ranges.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A stable sort keeps ranges that start on the same row in the order Merge received them, so the
  // earlier one is kept when two of them overlap.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return ranges[a].firstRow < ranges[b].firstRow;
  });
  std::vector<bool> kept(ranges.size());
  // Only kept ranges that still reach the current row are held here. Kept ranges are disjoint, so
  // their first columns are unique keys.
  std::map<long long, long long> reaching;       // first column, last column
  using TEnd = std::pair<long long, long long>;  // last row, first column
  // This is a min-heap on last row, so the ranges that end soonest are dropped from reaching
  // first.
  std::priority_queue<TEnd, std::vector<TEnd>, std::greater<>> ends;
  for (const std::size_t i : order) {
    const TCellRange& range = ranges[i];
    // A range whose last row is above the new range's first row can no longer overlap anything
    // that comes later.
    while (!ends.empty() && ends.top().first < range.firstRow) {
      reaching.erase(ends.top().second);
      ends.pop();
    }
    // The entry before `after` is the kept range that starts nearest at or left of this range's
    // last column. For example, with kept A1:C2 as {1:3}, the range B2:D2 (columns 2 to 4) finds
    // {1:3}, and since 3 >= 2 it is left out.
    const auto after = reaching.upper_bound(range.lastColumn);
    if (after != reaching.begin() && std::prev(after)->second >= range.firstColumn) continue;
    kept[i] = true;
    reaching.emplace(range.firstColumn, range.lastColumn);
    ends.emplace(range.lastRow, range.firstColumn);
  }
  return kept;
}

// The longest start of the text within `units` UTF-16 units, whole characters.
std::string_view Cut(std::string_view utf8, std::size_t units) {
  // Each UTF-16 unit needs at least one UTF-8 byte, so a text with no more bytes than `units`
  // always fits.
  if (utf8.size() <= units) return utf8;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const text::TDecoded decoded = text::DecodeUtf8(utf8.substr(at));
    // A length of 0 still moves on by one byte, so the loop always ends on undecodable input.
    const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
    // A code point above U+FFFF takes a surrogate pair in UTF-16.
    const std::size_t need = decoded.code > 0xFFFF ? 2 : 1;
    // Stopping here keeps whole characters. For "aé😀" with units = 3, 'a' and 'é' take 2 units and
    // the emoji needs 2 of the 1 left, so the result is "aé".
    if (need > units) break;
    units -= need;
    at += length;
  }
  return utf8.substr(0, at);
}

std::string SheetNameFrom(const std::string& name) {
  std::string fitted;
  // Each character Excel rejects in a sheet name becomes '_', one for one, so the name still fits
  // within the 31 units after the replacement.
  for (char32_t code : text::CodePoints(Cut(text::RepairedUtf8(name), MaxSheetNameUnits))) {
    if (std::u32string_view(U":\\/?*[]").find(code) != std::u32string_view::npos || code < 0x20 ||
        code == 0xFFFE || code == 0xFFFF) {
      code = U'_';
    }
    text::AppendUtf8(fitted, code);
  }
  // Excel rejects a sheet name that begins or ends with an apostrophe.
  if (fitted.starts_with('\'')) fitted[0] = '_';
  if (fitted.ends_with('\'')) fitted.back() = '_';
  // An empty name, or one that is cut to nothing, falls back to "Sheet1".
  return fitted.empty() ? "Sheet1" : fitted;
}

// Its sheetId 1 and r:id rId1 match WorkbookRelationships and ContentTypes. The name comes from
// SheetNameFrom, so the Plain escaping of attributes is enough.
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

// Cells are written into sheet_ as they come and deflated in pieces by Flush. Finish then packs
// the sheet with the other parts.
TWorkbookWriter::TWorkbookWriter(std::string sheetName)
    : sheetName_(SheetNameFrom(sheetName)),
      xml_(sheet_, PartMarkup),
      formatUses_(FirstCustomFormat) {
  // General's three styles are preset to cell formats 0, 1 and 2 from FirstCellFormats, so
  // CellFormat never adds an xf for format 0.
  formatUses_[0] = {.given = true, .cellFormats = {0, 1, 2}};
  // The extra room holds what is written past FlushBytes before the next check in EndRow or
  // AppendMerges.
  sheet_.reserve(FlushBytes + (std::size_t{1} << 16));
  sheet_ += Declaration;
  xml_.Open("worksheet", {{"xmlns", MainNamespace}, {"xmlns:r", RelationshipsNamespace}});
  // The schema puts sheetViews before sheetData, and FreezeRows may come after construction, so
  // the first Flush inserts the views at this offset.
  viewsAt_ = sheet_.size();
  xml_.Open("sheetData");
}

// The value counts only if it is set before the first Flush, which writes the views once.
void TWorkbookWriter::FreezeRows(long long rows) {
  VD_EXPECTS(rows >= 1);
  frozenRows_ = rows;
}

// The cells are nearly all of a sheet: written straight, not through the element writer, which
// would make writing a workbook a third slower; their texts are escaped as every text is.
void TWorkbookWriter::StartCell() {
  // column_ and row_ start at 1. Text and Number advance column_ before calling here, and the
  // limits are checked before anything is written.
  if (column_ > MaxSheetColumns) PastLastColumn();
  if (row_ > MaxSheetRows) PastLastRow();
  // A row is opened only by its first cell, so a row with no cells writes nothing.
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
  // The column advances even for empty text, so the next cell lands in the right column. Empty
  // text writes no cell at all.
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
  // Valid text is escaped as it is, and other text is repaired first. In both cases it is cut to
  // MaxCellUnits whole characters.
  if (text::IsValidUtf8(utf8)) {
    AppendXmlEscaped(sheet_, Cut(utf8, MaxCellUnits), TXmlEscaping::Excel);
  } else {
    AppendXmlEscaped(sheet_, Cut(text::RepairedUtf8(utf8), MaxCellUnits), TXmlEscaping::Excel);
  }
  sheet_ += "</t></is></c>";
}

int TWorkbookWriter::NumberFormat(std::string_view code) {
  // General returns 0 before the lookups and needs no entry in numFmts.
  if (IsGeneral(code)) return 0;
  const auto builtIn =
      std::find_if(std::begin(BuiltInFormats), std::end(BuiltInFormats),
                   [&](const TBuiltInFormat& format) { return format.code == code; });
  int id = builtIn == std::end(BuiltInFormats) ? 0 : builtIn->id;
  // A custom code already asked for keeps its id. A new one gets the next id, and formatUses_
  // grows with it so that the id stays a valid index.
  if (id == 0) {
    const auto found = customIds_.find(code);
    if (found != customIds_.end()) return found->second;
    id = FirstCustomFormat + static_cast<int>(customFormats_.size());
    customFormats_.emplace_back(code);
    customIds_.emplace(code, id);
    formatUses_.emplace_back();
  }
  // This marks the id as handed out, which Number requires of its format argument.
  formatUses_[static_cast<std::size_t>(id)].given = true;
  return id;
}

// Each (format, style) pair gets one xf, remembered in formatUses_[format].cellFormats by style.
// For example, the first pair (164, Red) becomes index 3 + 1 - 1 = 3.
int TWorkbookWriter::CellFormat(int format, TCellStyle style) {
  int& cellFormat =
      formatUses_[static_cast<std::size_t>(format)].cellFormats[static_cast<int>(style)];
  // 0 means the pair has no xf yet. Format 0 is skipped because its preset entries 0, 1 and 2 are
  // already right.
  if (cellFormat == 0 && format != 0) {
    cellFormats_.emplace_back(format, style);
    cellFormat = FirstCellFormatsCount + static_cast<int>(cellFormats_.size()) - 1;
  }
  return cellFormat;
}

void TWorkbookWriter::Number(std::string_view plainDecimal, int format, TCellStyle style) {
  // format must come from NumberFormat, which is checked through the given flag.
  VD_EXPECTS(format >= 0 && static_cast<std::size_t>(format) < formatUses_.size() &&
             formatUses_[static_cast<std::size_t>(format)].given);
  ++column_;
  if (plainDecimal.empty()) return;
  StartCell();
  const int cellFormat = CellFormat(format, style);
  // Cell format 0 is Excel's default, so no s attribute is needed for it.
  if (cellFormat != 0) {
    sheet_ += " s=\"";
    AppendNumber(sheet_, cellFormat);
    sheet_ += '"';
  }
  sheet_ += "><v>";
  // With no t attribute, Excel reads the value as a number.
  AppendXmlEscaped(sheet_, plainDecimal, TXmlEscaping::Plain);
  sheet_ += "</v></c>";
}

void TWorkbookWriter::Merge(const TCellRange& range) {
  VD_EXPECTS(range.firstRow >= 1 && range.firstColumn >= 1 && range.lastRow >= 1 &&
             range.lastColumn >= 1);
  // The corners are put in order, so a range given in reverse, such as C3:A1, becomes A1:C3.
  const TCellRange merge{.firstRow = std::min(range.firstRow, range.lastRow),
                         .firstColumn = std::min(range.firstColumn, range.lastColumn),
                         .lastRow = std::max(range.firstRow, range.lastRow),
                         .lastColumn = std::max(range.firstColumn, range.lastColumn)};
  if (merge.lastColumn > MaxSheetColumns) PastLastColumn();
  if (merge.lastRow > MaxSheetRows) PastLastRow();
  // A single cell has nothing to merge and is dropped. Overlaps are kept until AppendMerges
  // decides.
  if (merge.firstRow == merge.lastRow && merge.firstColumn == merge.lastColumn) return;
  merges_.push_back(merge);
}

// After the sheet's data, where the schema puts them.
void TWorkbookWriter::AppendMerges() {
  // An overlapping range is left out in favour of the one kept before it in NonOverlapping's
  // order.
  const std::vector<bool> kept = NonOverlapping(merges_);
  const auto count = std::count(kept.begin(), kept.end(), true);
  // No mergeCells element is written when there is nothing to merge.
  if (count == 0) return;
  xml_.Open("mergeCells", {{"count", std::to_string(count)}});
  std::string ref;
  for (std::size_t i = 0; i < merges_.size(); ++i) {
    if (!kept[i]) continue;
    const TCellRange& merge = merges_[i];
    ref.clear();
    // Merge has already checked the columns against MaxSheetColumns.
    AppendCellName(ref, static_cast<int>(merge.firstColumn), merge.firstRow);
    ref += ':';
    AppendCellName(ref, static_cast<int>(merge.lastColumn), merge.lastRow);
    xml_.Empty("mergeCell", {{"ref", ref}});
    // There can be many merges, so the list is flushed in pieces just like the rows.
    if (sheet_.size() >= FlushBytes) Flush();
  }
  xml_.Close();
}

std::string TWorkbookWriter::StylesPart() const {
  std::string part(Declaration);
  part += StyleSheetStart;
  // A format's code is the user's, and Excel reads it as it reads a cell's text.
  TMarkupWriter xml(part, {.text = TXmlEscaping::Excel, .attributes = TXmlEscaping::Excel});
  // Only the codes that cells use, so that asking for a format changes nothing by itself.
  std::vector<bool> used(customFormats_.size());
  // Only cell formats made by CellFormat mark a custom code as used.
  for (const auto& cellFormat : cellFormats_) {
    const int format = cellFormat.first;
    if (format >= FirstCustomFormat) {
      used[static_cast<std::size_t>(format - FirstCustomFormat)] = true;
    }
  }
  if (const auto count = std::count(used.begin(), used.end(), true); count > 0) {
    xml.Open("numFmts", {{"count", std::to_string(count)}});
    for (std::size_t i = 0; i < customFormats_.size(); ++i) {
      if (!used[i]) continue;
      // Each id is its position plus 164, the same as NumberFormat returned, so unused codes leave
      // gaps in the ids.
      xml.Empty("numFmt", {{"numFmtId", std::to_string(FirstCustomFormat + static_cast<int>(i))},
                           {"formatCode", customFormats_[i]}});
    }
    xml.Close();
  }
  // Number formats have to come before the fonts in the style sheet.
  part += FontsToCellStyleFormats;
  // The count includes the three preset cell formats.
  const std::size_t count = FirstCellFormatsCount + cellFormats_.size();
  xml.Open("cellXfs", {{"count", std::to_string(count)}});
  // These are appended straight into part while cellXfs is open, so they take indexes 0 to 2 ahead
  // of the added ones.
  part += FirstCellFormats;
  // These are written in the order they were made, so each one's index is the one CellFormat
  // returned.
  for (const auto& [format, style] : cellFormats_) {
    // applyFont gets "1" only for the green and red styles.
    const std::optional<std::string_view> colour =
        style == TCellStyle::Plain ? std::nullopt : std::optional<std::string_view>("1");
    xml.Empty("xf", {{"numFmtId", std::to_string(format)},
                     {"fontId", std::to_string(static_cast<int>(style))},
                     {"fillId", "0"},
                     {"borderId", "0"},
                     {"xfId", "0"},
                     {"applyNumberFormat", "1"},
                     {"applyFont", colour}});
  }
  xml.Close();
  part += StylesEnd;
  return part;
}

void TWorkbookWriter::EndRow() {
  if (rowOpen_) sheet_ += "</row>";
  rowOpen_ = false;
  // The row advances even when no cell was written, so an empty row leaves a gap in the sheet.
  ++row_;
  column_ = 0;
  // The sheet is flushed only between rows, so a row is never split across the check.
  if (sheet_.size() >= FlushBytes) Flush();
}

void TWorkbookWriter::Flush() {
  if (!viewsWritten_) {
    // Nothing has been flushed yet at this point, so viewsAt_ still points into sheet_.
    sheet_.insert(viewsAt_, SheetViews(frozenRows_));
    viewsWritten_ = true;
  }
  // The CRC and the size are kept running, so the sheet is stored deflated without ever being held
  // whole.
  crc_ = Crc32(sheet_, crc_);
  size_ += sheet_.size();
  deflater_.Add(sheet_);
  sheet_.clear();
}

void TWorkbookWriter::Finish(std::ostream& out) {
  // The closing order follows the schema: the last row, then sheetData, then the merges, then the
  // worksheet. The final Flush also writes the views if no earlier one did.
  if (rowOpen_) EndRow();
  xml_.Close();
  AppendMerges();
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
  zip.Add("xl/styles.xml", StylesPart());
  // The sheet's part takes its CRC and size from Flush, because its bytes are already deflated.
  zip.AddDeflated("xl/worksheets/sheet1.xml", deflater_, crc_, size_);
  zip.Finish();
}

}  // namespace vd::schedule

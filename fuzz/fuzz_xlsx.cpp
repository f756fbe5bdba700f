// SPDX-License-Identifier: GPL-3.0-or-later
// Properties of the workbook reader and writer, on any bytes. The first byte chooses:
// - 0: the rest is the archive itself;
// - 1 and 2: the rest, split at NUL bytes, is a sheet's XML (1: the inside of its sheetData),
//   the shared strings' XML and the name of the sheet asked for, zipped with a fixed workbook
//   and styles;
// - 3: the rest, split at NUL bytes into cells and at 0x01 into rows, written by the writer.
// Reading either gives rows or throws EWorkbookError; the rows hold valid UTF-8, no more than
// MaxCells cells, and neither a row nor the sheet ends with an empty cell; each number entry is
// of a cell that shows something, in the order of the columns, its format one of the formats,
// which are each there once. What the writer
// wrote reads back as the texts it was given, repaired.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"
#include "text/utf.h"

namespace {

using vd::schedule::EWorkbookError;
using vd::schedule::TSheetRows;
using TRows = std::vector<std::vector<std::string>>;

constexpr std::string_view Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(at);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

void Check(const TSheetRows& sheet) {
  std::size_t cells = 0;
  if (!vd::text::IsValidUtf8(sheet.sheetName)) Fail("a sheet name that is not UTF-8");
  for (const auto& row : sheet.rows) {
    cells += row.size();
    if (!row.empty() && row.back().empty()) Fail("a row that ends with an empty cell");
    for (const std::string& cell : row) {
      if (!vd::text::IsValidUtf8(cell)) Fail("a cell that is not UTF-8");
    }
  }
  if (cells > vd::schedule::MaxCells) Fail("more cells than the limit");
  if (!sheet.rows.empty() && sheet.rows.back().empty()) Fail("an empty last row");
  if (sheet.numbers.size() > sheet.rows.size()) Fail("numbers past the last row");
  for (std::size_t row = 0; row < sheet.numbers.size(); ++row) {
    const std::vector<vd::schedule::TSheetNumber>& numbers = sheet.numbers[row];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0 && numbers[i].column <= numbers[i - 1].column) Fail("numbers out of order");
      if (numbers[i].column >= sheet.rows[row].size() ||
          sheet.rows[row][numbers[i].column].empty()) {
        Fail("a number of a cell that shows nothing");
      }
      if (numbers[i].format >= sheet.formats.size()) Fail("a number of no format");
    }
  }
  if (sheet.formats.empty() || sheet.formats[0] != "General") Fail("no General format first");
  for (std::size_t i = 0; i < sheet.formats.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (sheet.formats[i] == sheet.formats[j]) Fail("a format twice");
    }
  }
}

void Read(std::string_view archive, std::string_view sheetName, std::string_view symbol) {
  try {
    Check(vd::schedule::ReadWorkbook(archive, sheetName, symbol));
  } catch (const EWorkbookError&) {
  }
}

std::string Relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

std::string Zipped(std::string_view sheet, std::string_view shared) {
  std::ostringstream out;
  vd::schedule::TZipWriter zip(out);
  const auto stored = vd::schedule::TZipMethod::Stored;
  zip.Add("xl/workbook.xml",
          "<workbook xmlns=\"" + std::string(Main) +
              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
          stored);
  zip.Add("xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
              Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
              Relationship("rId2", "sharedStrings", "sharedStrings.xml") +
              Relationship("rId3", "styles", "styles.xml") + "</Relationships>",
          stored);
  zip.Add("xl/styles.xml",
          "<styleSheet xmlns=\"" + std::string(Main) +
              "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts><cellXfs>"
              "<xf numFmtId=\"0\"/><xf numFmtId=\"9\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/>"
              "</cellXfs></styleSheet>",
          stored);
  zip.Add("xl/worksheets/sheet1.xml", sheet, stored);
  zip.Add("xl/sharedStrings.xml", shared, stored);
  zip.Finish();
  return out.str();
}

void RoundTrip(std::string_view text) {
  vd::schedule::TWorkbookWriter writer("S");
  TRows expected;
  for (std::string_view row : Split(text, '\x01')) {
    expected.emplace_back();
    int column = 0;
    for (std::string_view cell : Split(row, '\0')) {
      writer.Text(cell, static_cast<vd::schedule::TCellStyle>(column++ % 3));
      expected.back().push_back(vd::text::RepairedUtf8(cell));
    }
    writer.EndRow();
    while (!expected.back().empty() && expected.back().back().empty()) expected.back().pop_back();
  }
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  std::ostringstream out;
  writer.Finish(out);
  if (vd::schedule::ReadWorkbook(out.str(), "", ".").rows != expected) Fail("no round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      Read(rest, "", ".");
      break;
    case 1:
    case 2: {
      const std::vector<std::string_view> parts = Split(rest, '\0');
      std::string sheet(parts[0]);
      if (data[0] % 4 == 1) {
        sheet = "<worksheet xmlns=\"" + std::string(Main) + "\"><sheetData>" + sheet +
                "</sheetData></worksheet>";
      }
      const std::string_view shared = parts.size() > 1 ? parts[1] : "<sst/>";
      Read(Zipped(sheet, shared), parts.size() > 2 ? parts[2] : "", (data[0] & 4) ? "," : ".");
      break;
    }
    default:
      RoundTrip(rest);
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A results workbook of 10^5 rows and 25 columns, as the schedule program writes one: texts,
// numbers, green and red verdicts. Writing it whole (the sheet's XML, deflated, zipped into
// memory) and reading it back to rows of texts; and reading one as offices keep them, with
// merged cells and number formats. The label gives the workbook's size.
//   build/bench/bench_xlsx [--benchmark_filter=...]
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/tables.h"
#include "schedule/formats/xlsx.h"
#include "schedule/formats/zip.h"

namespace {

// Builds result workbooks in memory and times writing and reading them. Written fills a sheet cell
// by cell through TWorkbookWriter, and Write times that whole job. Read and ReadFormatted each
// make their workbook once, before the timed loop. They time only ReadWorkbook, and they skip with
// an error unless the sheet comes back with the header plus one row per circuit. Formatted builds
// the sheet, its merges and its styles as raw XML and packs the parts with TZipWriter.
constexpr int Columns = 25;

// Each row makes exactly Columns cells, the same as the header: 6 leading cells, 4 percents, 4
// verdicts, 4 sizes, 6 numbers and one empty text make 25.
std::string Written(long long rows) {
  vd::schedule::TWorkbookWriter writer("results");
  for (int column = 0; column < Columns; ++column) writer.Text("column " + std::to_string(column));
  writer.EndRow();
  for (long long row = 0; row < rows; ++row) {
    writer.Text("WL" + std::to_string(row));
    writer.Text(vd::LuminaireTypes[row % vd::LuminaireTypes.size()].name);
    writer.Text(vd::ConductorSizes[row % vd::ConductorSizes.size()].size);
    writer.Number(std::to_string(5 + row % 496));
    writer.Number(std::to_string(100 + row % 19901));
    writer.Text("corridor, north side");
    for (int result = 0; result < 4; ++result) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in a + "." + b.
      std::string percent = std::to_string(row % 9);
      // For row 100 this gives 100 % 9 = 1 and 100 % 97 = 3, so the cell reads "1.3%".
      percent.append(".").append(std::to_string(row % 97)) += "%";
      writer.Text(percent);
    }
    for (int result = 0; result < 4; ++result) {
      // Every third (row, result) pair is red, so the red and green cells alternate across both
      // rows and columns; row 0 has result 0 red.
      const bool high = (row + result) % 3 == 0;
      writer.Text(high ? "high" : "ok",
                  high ? vd::schedule::TCellStyle::Red : vd::schedule::TCellStyle::Green);
    }
    for (int size = 0; size < 4; ++size) writer.Text("2.5");
    // Columns - 19 gives six numbers, filling cells 19 to 24, and the empty text after them is the
    // 25th.
    for (int rest = 0; rest < Columns - 19; ++rest)
      writer.Number(std::to_string(row % 1000) + ".25");
    writer.Text("");
    writer.EndRow();
  }
  std::ostringstream out;
  writer.Finish(out);
  return out.str();
}

void Write(benchmark::State& state) {
  std::size_t bytes = 0;
  // Only the last iteration's size is kept for the label; every iteration writes the same
  // workbook.
  for (auto _ : state) bytes = Written(state.range(0)).size();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::to_string(bytes >> 10) + " KiB");
}
BENCHMARK(Write)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);

void Read(benchmark::State& state) {
  const std::string workbook = Written(state.range(0));
  for (auto _ : state) {
    const vd::schedule::TSheetRows sheet = vd::schedule::ReadWorkbook(workbook, "", ".");
    // The + 1 counts the header row that Written puts first.
    if (sheet.rows.size() != static_cast<std::size_t>(state.range(0)) + 1) {
      state.SkipWithError("rows lost");
    }
    benchmark::DoNotOptimize(sheet.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::to_string(workbook.size() >> 10) + " KiB");
}
BENCHMARK(Read)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);

// A schedule as an office keeps one: its luminaires merged down over three circuits each, its
// numbers in styles of their own (percentages, two decimals), written as Excel writes them.
std::string Formatted(long long rows) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::string sheet = "<worksheet xmlns=\"" + main + "\"><sheetData>";
  std::string merges;
  // Rows run from 1 to rows + 1 because they are numbered from 1 and row 1 is the header.
  for (long long row = 1; row <= rows + 1; ++row) {
    const std::string r = std::to_string(row);
    sheet += "<row r=\"" + r + "\">";
    for (int column = 0; column < Columns; ++column) {
      // One letter from 'A' is enough, since the 25 columns end at 'Y'.
      const std::string name = std::string(1, static_cast<char>('A' + column)) + r;
      if (row == 1 || column < 3 || column == 5) {
        // Column B has a cell only in the header and on rows where row % 3 == 2, so rows 2, 5 and
        // 8 carry a luminaire and the two rows after each have none.
        if (column == 1 && row % 3 != 2 && row > 1) continue;
        sheet += "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>";
        sheet += row == 1 ? "column" : column == 1 ? "高压钠灯" : "WL" + r;
        sheet += "</t></is></c>";
      } else {
        // Columns 3, 4 and 6 to 9 use style 1, the custom 0.0% format. Columns 10 to 14 use style
        // 2, built-in format 2. The rest use style 0.
        const char* style = column < 10 ? "1" : column < 15 ? "2" : "0";
        sheet += "<c r=\"" + name + "\" s=\"" + style + "\"><v>";
        sheet +=
            column < 10 ? "0.0" + std::to_string(row % 97) : std::to_string(row % 1000) + ".25";
        sheet += "</v></c>";
      }
    }
    sheet += "</row>";
    // A merge B2:B4 is written only when its third row exists, that is when row + 2 ≤ rows + 1, so
    // no merge reaches past the sheet.
    if (row > 1 && row % 3 == 2 && row + 2 <= rows + 1)
      merges += "<mergeCell ref=\"B" + r + ":B" + std::to_string(row + 2) + "\"/>";
  }
  sheet += "</sheetData><mergeCells>" + merges + "</mergeCells></worksheet>";
  auto relationship = [](std::string_view id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
  };
  std::ostringstream out;
  vd::schedule::TZipWriter zip(out);
  // The sheet r:id "rId1" must match the Relationship Id that points at worksheets/sheet1.xml.
  zip.Add("xl/workbook.xml",
          "<workbook xmlns=\"" + main +
              "\"><sheets><sheet xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\" name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  zip.Add("xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
              relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
              relationship("rId2", "styles", "styles.xml") + "</Relationships>");
  zip.Add("xl/styles.xml",
          "<styleSheet xmlns=\"" + main +
              "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>"
              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/>"
              "</cellXfs></styleSheet>");
  zip.Add("xl/worksheets/sheet1.xml", sheet);
  // Finish must come before out.str(), or the returned bytes lack the archive's closing records.
  zip.Finish();
  return out.str();
}

void ReadFormatted(benchmark::State& state) {
  const std::string workbook = Formatted(state.range(0));
  for (auto _ : state) {
    const vd::schedule::TSheetRows sheet = vd::schedule::ReadWorkbook(workbook, "", ".");
    if (sheet.rows.size() != static_cast<std::size_t>(state.range(0)) + 1) {
      state.SkipWithError("rows lost");
    }
    benchmark::DoNotOptimize(sheet.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::to_string(workbook.size() >> 10) + " KiB");
}
BENCHMARK(ReadFormatted)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

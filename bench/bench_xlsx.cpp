// SPDX-License-Identifier: GPL-3.0-or-later
// A results workbook of 10^5 rows and 25 columns, as the schedule program writes one: texts,
// numbers, green and red verdicts. Writing it whole (the sheet's XML, deflated, zipped into
// memory) and reading it back to rows of texts; the label gives the workbook's size. The
// Formatted cases hold the drops as numbers in "0.00%", green and red, the sizes in "0.0", the
// lengths in "0" and "#,##0.00", and each two rows' notes merged.
//   build/bench/bench_xlsx [--benchmark_filter=...]
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/tables.h"
#include "schedule/formats/xlsx.h"

namespace {

constexpr int Columns = 25;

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
      percent.append(".").append(std::to_string(row % 97)) += "%";
      writer.Text(percent);
    }
    for (int result = 0; result < 4; ++result) {
      const bool high = (row + result) % 3 == 0;
      writer.Text(high ? "high" : "ok",
                  high ? vd::schedule::TCellStyle::Red : vd::schedule::TCellStyle::Green);
    }
    for (int size = 0; size < 4; ++size) writer.Text("2.5");
    for (int rest = 0; rest < Columns - 19; ++rest)
      writer.Number(std::to_string(row % 1000) + ".25");
    writer.Text("");
    writer.EndRow();
  }
  std::ostringstream out;
  writer.Finish(out);
  return out.str();
}

std::string Formatted(long long rows) {
  using vd::schedule::TCellStyle;
  vd::schedule::TWorkbookWriter writer("results");
  const int percent = writer.NumberFormat("0.00%");
  const int size = writer.NumberFormat("0.0");
  const int whole = writer.NumberFormat("0");
  const int thousands = writer.NumberFormat("#,##0.00");
  for (int column = 0; column < Columns; ++column) writer.Text("column " + std::to_string(column));
  writer.EndRow();
  for (long long row = 0; row < rows; ++row) {
    writer.Text("WL" + std::to_string(row));
    writer.Text(vd::LuminaireTypes[row % vd::LuminaireTypes.size()].name);
    writer.Number(vd::ConductorSizes[row % vd::ConductorSizes.size()].size, size);
    writer.Number(std::to_string(5 + row % 496), whole);
    writer.Number(std::to_string(100 + row % 19901), thousands);
    writer.Text("corridor, north side");
    for (int result = 0; result < 4; ++result) {
      const bool high = (row + result) % 3 == 0;
      std::string drop = "0.0";
      drop.append(std::to_string(row % 9)).append(std::to_string(row % 97));
      writer.Number(drop, percent, high ? TCellStyle::Red : TCellStyle::Green);
    }
    for (int result = 0; result < 4; ++result) {
      const bool high = (row + result) % 3 == 0;
      writer.Text(high ? "high" : "ok", high ? TCellStyle::Red : TCellStyle::Green);
    }
    for (int rest = 0; rest < 4; ++rest) writer.Number("2.5", size);
    for (int rest = 0; rest < Columns - 19; ++rest) {
      writer.Number(std::to_string(row % 1000) + ".25", whole);
    }
    writer.Text("");
    writer.EndRow();
    if (row % 2 == 0) {
      writer.Merge({.firstRow = row + 2, .firstColumn = 6, .lastRow = row + 3, .lastColumn = 6});
    }
  }
  std::ostringstream out;
  writer.Finish(out);
  return out.str();
}

template <std::string (*Workbook)(long long)>
void Write(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Workbook(state.range(0)).size();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::to_string(bytes >> 10) + " KiB");
}
BENCHMARK(Write<Written>)
    ->Name("Write")
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Write<Formatted>)
    ->Name("WriteFormatted")
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

template <std::string (*Workbook)(long long)>
void Read(benchmark::State& state) {
  const std::string workbook = Workbook(state.range(0));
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
BENCHMARK(Read<Written>)
    ->Name("Read")
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Read<Formatted>)
    ->Name("ReadFormatted")
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

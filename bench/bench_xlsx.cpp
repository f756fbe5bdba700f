// SPDX-License-Identifier: GPL-3.0-or-later
// A results workbook of 10^5 rows and 25 columns, as the schedule program writes one: texts,
// numbers, green and red verdicts. Writing it whole (the sheet's XML, deflated, zipped into
// memory) and reading it back to rows of texts; the label gives the workbook's size.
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

void Write(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Written(state.range(0)).size();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(std::to_string(bytes >> 10) + " KiB");
}
BENCHMARK(Write)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);

void Read(benchmark::State& state) {
  const std::string workbook = Written(state.range(0));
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
BENCHMARK(Read)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

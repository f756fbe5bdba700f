// SPDX-License-Identifier: GPL-3.0-or-later
// A generated schedule of a million circuits streamed through the schedule program's library,
// with and without the smallest sizes and the longest runs, in UTF-8 and in GBK, with and without
// the columns of each row's own case: rows per second on one core. The schedule is made row by
// row as it is read and the output is counted and dropped, so nothing but the program's own work
// is measured and memory stays as small as the program keeps it. Besides, an office's workbook of
// 10^5 circuits in and out.
//   build/bench/bench_schedule [--benchmark_filter=...]
#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/tables.h"
#include "schedule/engine/schedule.h"
#include "schedule/engine/workbook.h"
#include "schedule/formats/xlsx.h"
#include "text/gb18030.h"

namespace {

// Every luminaire and size, lengths of 5 to 500 m and loads of 100 W to 20 kW: most circuits
// pass on some size, some on none, the mix of a real schedule.
class TGeneratedSchedule : public std::streambuf {
 public:
  TGeneratedSchedule(long long rows, bool gbk, bool ownCase) : rows_(rows), ownCase_(ownCase) {
    // The texts that are not ASCII, in the file's encoding once, not for every row.
    const auto encoded = [gbk](std::string_view utf8) {
      return gbk ? vd::text::Gb18030FromUtf8(utf8) : std::string(utf8);
    };
    for (const vd::TLuminaireType& type : vd::LuminaireTypes) names_.push_back(encoded(type.name));
    cases_ = {encoded(",铜芯,单相"), encoded(",铝芯,三相")};
    line_ = encoded(ownCase ? "回路,灯具类型,导线截面,线路长度,计算负荷,导线材质,相数\n"
                            : "circuit,luminaire,cross_section,length_m,load_w\n");
    setg(line_.data(), line_.data(), line_.data() + line_.size());
  }

 protected:
  int_type underflow() override {
    if (next_ == rows_) return traits_type::eof();
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint64_t r = state_ >> 16;
    line_.assign(1, 'C');
    line_ += std::to_string(next_++);
    line_ += ',';
    line_ += names_[r % names_.size()];
    line_ += ',';
    line_ += vd::ConductorSizes[(r >> 8) % vd::ConductorSizes.size()].size;
    line_ +=
        ',' + std::to_string(5 + (r >> 16) % 496) + ',' + std::to_string(100 + (r >> 32) % 19901);
    if (ownCase_) line_ += cases_[(r >> 48) % 2];
    line_ += '\n';
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  long long rows_;
  bool ownCase_;
  std::vector<std::string> names_;
  std::array<std::string, 2> cases_;
  long long next_ = 0;
  std::uint64_t state_ = 42;
  std::string line_;
};

class TCountingSink : public std::streambuf {
 public:
  long long bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += count;
    return count;
  }
  int_type overflow(int_type ch) override {
    ++bytes;
    return ch;
  }
};

void Schedule(benchmark::State& state) {
  const long long rows = state.range(0);
  const bool sizesAndRuns = state.range(1) != 0;
  const bool gbk = state.range(2) != 0;
  const bool ownCase = state.range(3) != 0;
  for (auto _ : state) {
    TGeneratedSchedule generated(rows, gbk, ownCase);
    std::istream in(&generated);
    TCountingSink sink;
    std::ostream out(&sink);
    std::ostringstream log;
    vd::schedule::TScheduleOptions options;
    options.smallestSizes = sizesAndRuns;
    options.longestRuns = sizesAndRuns;
    const vd::schedule::TScheduleSummary summary = vd::schedule::RunSchedule(in, out, log, options);
    if (summary.rows != rows || summary.rowsWithErrors != 0) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  std::string label =
      sizesAndRuns ? "with the smallest sizes and the longest runs" : "the four results alone";
  label += gbk ? ", GBK" : ", UTF-8";
  if (ownCase) label += ", each row's own case";
  state.SetLabel(label);
}
BENCHMARK(Schedule)
    ->Args({1000000, 1, 0, 0})
    ->Args({1000000, 0, 0, 0})
    ->Args({1000000, 1, 1, 0})
    ->Args({1000000, 1, 0, 1})
    ->Args({1000000, 1, 1, 1})
    ->ArgNames({"rows", "sizes_and_runs", "gbk", "own_case"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An office's workbook of 10^5 circuits: a title merged across the columns, a Chinese header,
// each luminaire merged down over two circuits, the sizes, lengths, loads and limits as numbers
// in their formats. Read, computed and written as a workbook with its numbers and merges; the
// input is made once, outside the measured time.
std::string OfficeWorkbook(long long rows) {
  vd::schedule::TWorkbookWriter book("配电回路");
  const int size = book.NumberFormat("0.0");
  const int whole = book.NumberFormat("0");
  const int thousands = book.NumberFormat("#,##0");
  const int percent = book.NumberFormat("0%");
  book.Text("XX工程照明配电回路表");
  book.EndRow();
  for (const char* name :
       {"回路", "灯具类型", "导线截面", "线路长度", "计算负荷", "允许压降", "备注"}) {
    book.Text(name);
  }
  book.EndRow();
  for (long long row = 0; row < rows; ++row) {
    book.Text("WL" + std::to_string(row));
    book.Text(row % 2 == 0 ? vd::LuminaireTypes[(row / 2) % vd::LuminaireTypes.size()].name : "");
    book.Number(vd::ConductorSizes[row % vd::ConductorSizes.size()].size, size);
    book.Number(std::to_string(5 + row % 496), whole);
    book.Number(std::to_string(100 + row % 19901), thousands);
    book.Number(row % 3 == 0 ? "0.03" : "0.05", percent);
    book.Text("走廊");
    book.EndRow();
    if (row % 2 == 0) {
      book.Merge({.firstRow = row + 3, .firstColumn = 2, .lastRow = row + 4, .lastColumn = 2});
    }
  }
  book.Merge({.firstRow = 1, .firstColumn = 1, .lastRow = 1, .lastColumn = 7});
  std::ostringstream out;
  book.Finish(out);
  return out.str();
}

void Workbook(benchmark::State& state) {
  const long long rows = state.range(0);
  const std::string input = OfficeWorkbook(rows);
  vd::schedule::TOutputChoice workbook;
  workbook.workbook = true;
  for (auto _ : state) {
    std::istringstream rest;
    TCountingSink sink;
    std::ostream out(&sink);
    std::ostringstream log;
    const vd::schedule::TScheduleSummary summary = vd::schedule::RunAnySchedule(
        input, rest, "", vd::schedule::OutputSink(out, workbook), log, {});
    if (summary.rows != rows) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetLabel(std::to_string(input.size() >> 10) + " KiB in");
}
BENCHMARK(Workbook)->Arg(100000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// A generated schedule of a million circuits streamed through the schedule program's library,
// with and without the smallest sizes and the longest runs: rows per second on one core. The
// schedule is made row by row as it is read and the output is counted and dropped, so nothing but
// the program's own work is measured and memory stays as small as the program keeps it.
//   build/bench/bench_schedule [--benchmark_filter=...]
#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include "core/tables.h"
#include "schedule/engine/schedule.h"

namespace {

// Every luminaire and size, lengths of 5 to 500 m and loads of 100 W to 20 kW: most circuits
// pass on some size, some on none, the mix of a real schedule.
class TGeneratedSchedule : public std::streambuf {
 public:
  explicit TGeneratedSchedule(long long rows) : rows_(rows) {
    line_ = "circuit,luminaire,cross_section,length_m,load_w\n";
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
    line_ += vd::LuminaireTypes[r % vd::LuminaireTypes.size()].name;
    line_ += ',';
    line_ += vd::ConductorSizes[(r >> 8) % vd::ConductorSizes.size()].size;
    line_ += ',' + std::to_string(5 + (r >> 16) % 496) + ',' +
             std::to_string(100 + (r >> 32) % 19901) + '\n';
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  long long rows_;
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
  for (auto _ : state) {
    TGeneratedSchedule generated(rows);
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
  state.SetLabel(sizesAndRuns ? "with the smallest sizes and the longest runs"
                              : "the four results alone");
}
BENCHMARK(Schedule)
    ->ArgsProduct({{1000000}, {1, 0}})
    ->ArgNames({"rows", "sizes_and_runs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

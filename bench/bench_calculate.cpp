// SPDX-License-Identifier: GPL-3.0-or-later
// The whole calculate step as the window runs it: eight field texts read and rounded, four
// results, four texts; then its parts: the four calculations with the x87 unit and with the
// software extended type, and the reading of a short and of a 20,000-digit text. Then a schedule
// row's work on the core, rows per second: four results, the smallest size and the longest run
// for each, under one precision guard for the row or a guard for each calculation.
//   build/bench/bench_calculate [--benchmark_filter=Row]
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/drop_calculator.h"
#include "core/extended.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/tables.h"
#include "core/voltage_drop.h"
#include "tests/table_inputs.h"

namespace {

void CalculateFromFieldTexts(benchmark::State& state) {
  const vd::TFieldTexts fields{.powerFactor = "0.44",
                               .lossCoefficient = "1.0",
                               .cuR = "8.2432",
                               .cuX = "0.1020",
                               .alR = "13.888",
                               .alX = "0.1020",
                               .length = "100",
                               .load = "1000"};
  for (auto _ : state) {
    const auto read = vd::ReadDropFields(fields, ".");
    vd::CalcVoltageDrops(std::get<vd::TDropInput>(read),
                         [](vd::TDropCase, std::optional<float> percent) {
                           std::string text = vd::FormatDropPercent(*percent, ".");
                           benchmark::DoNotOptimize(text);
                         });
  }
}
BENCHMARK(CalculateFromFieldTexts);

// The four results of the worked example, in the given extended type.
template <class TExt>
void FourCalculations(benchmark::State& state) {
  const vd::TDropInput in{.c = 0.44f,
                          .K = 1.0f,
                          .cuR = 8.2432f,
                          .cuX = 0.102f,
                          .alR = 13.888f,
                          .alX = 0.102f,
                          .L = 100,
                          .P = 1000};
  for (auto _ : state) {
    for (vd::TDropCase which : vd::DropCases) {
      const vd::TCaseTerms terms = vd::CaseTerms(in, which);
      float percent =
          vd::CalcVoltageDropIn<TExt>(in.c, terms.R, terms.X, terms.F, in.P, in.K, in.L, terms.D);
      benchmark::DoNotOptimize(percent);
    }
  }
}
BENCHMARK(FourCalculations<vd::TSoftExtended>)->Name("FourCalculations/software");
#ifdef VD_X87_LONG_DOUBLE
BENCHMARK(FourCalculations<long double>)->Name("FourCalculations/x87");
#endif

std::string RandomDigits(std::size_t count) {
  std::mt19937 random(20000);
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

void Read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    vd::TExtended value = vd::ReadDecimal(text, ".");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK_CAPTURE(Read, short, std::string("0.44"));
// Near 1 only the first few dozen digits can matter; at the bottom of the range, where the
// midpoints between neighbours have the most digits, some eleven thousand.
BENCHMARK_CAPTURE(Read, 20000_digits, "0." + RandomDigits(20000));
BENCHMARK_CAPTURE(Read, 20000_digits_smallest, "0." + RandomDigits(20000) + "e-4940");

// Rows as the schedule's benchmark makes them: every luminaire and size, 5 to 500 m, 100 W to
// 20 kW.
std::vector<vd::TDropInput> ScheduleRows() {
  std::vector<vd::TDropInput> rows;
  std::uint64_t state = 42;
  for (int i = 0; i < 4096; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint64_t r = state >> 16;
    rows.push_back(vd::FromTables(static_cast<int>(r % vd::LuminaireTypes.size()),
                                  static_cast<int>((r >> 8) % vd::ConductorSizes.size()),
                                  static_cast<std::int32_t>(5 + (r >> 16) % 496),
                                  static_cast<std::int32_t>(100 + (r >> 32) % 19901)));
  }
  return rows;
}

// Each size's R and X, in the table's order.
std::vector<vd::TDropInput> SizeValues() {
  std::vector<vd::TDropInput> sizes;
  for (std::size_t i = 0; i < vd::ConductorSizes.size(); ++i) {
    sizes.push_back(vd::FromTables(0, static_cast<int>(i), 0, 0));
  }
  return sizes;
}

// A guard for each call, as CalcDropCase takes it and a calculator made for one run.
struct TGuardPerCall {
  std::optional<float> Case(const vd::TDropInput& in, vd::TDropCase which) const {
    return vd::CalcDropCase(in, which);
  }
  vd::TLongestRun LongestRun(const vd::TDropInput& in, vd::TDropCase which) const {
    return vd::TDropCalculator().LongestRun(in, which);
  }
};

// As the schedule finds it for power factors in (0, 1]: the sizes that are enough are the
// table's last ones (aluminium of 1.5 mm² has no data), and a binary search finds the first.
template <class TCalculator>
std::size_t SmallestSize(const TCalculator& calculator, const std::vector<vd::TDropInput>& sizes,
                         vd::TDropInput in, vd::TDropCase which) {
  const bool copper = which == vd::TDropCase::CuSinglePhase || which == vd::TDropCase::CuThreePhase;
  const auto tooSmall = [&](const vd::TDropInput& size) {
    in.cuR = size.cuR;
    in.cuX = size.cuX;
    in.alR = size.alR;
    in.alX = size.alX;
    try {
      const std::optional<float> percent = calculator.Case(in, which);
      return !percent || vd::DropVerdict(*percent) == vd::TDropVerdict::TooHigh;
    } catch (const vd::Exception&) {
      return true;
    }
  };
  const auto withData = sizes.begin() + (copper ? 0 : 1);
  return static_cast<std::size_t>(std::partition_point(withData, sizes.end(), tooSmall) -
                                  sizes.begin());
}

template <class TCalculator>
void RowWork(const TCalculator& calculator, const std::vector<vd::TDropInput>& sizes,
             const vd::TDropInput& in, bool longestRuns) {
  for (vd::TDropCase which : vd::DropCases) {
    std::optional<float> percent = calculator.Case(in, which);
    benchmark::DoNotOptimize(percent);
  }
  for (vd::TDropCase which : vd::DropCases) {
    std::size_t size = SmallestSize(calculator, sizes, in, which);
    benchmark::DoNotOptimize(size);
  }
  if (!longestRuns) return;
  for (vd::TDropCase which : vd::DropCases) {
    vd::TLongestRun run = calculator.LongestRun(in, which);
    benchmark::DoNotOptimize(run);
  }
}

void Row(benchmark::State& state, bool oneGuard, bool longestRuns) {
  const std::vector<vd::TDropInput> rows = ScheduleRows();
  const std::vector<vd::TDropInput> sizes = SizeValues();
  std::size_t next = 0;
  for (auto _ : state) {
    const vd::TDropInput& in = rows[next++ % rows.size()];
    if (oneGuard) {
      RowWork(vd::TDropCalculator(), sizes, in, longestRuns);
    } else {
      RowWork(TGuardPerCall(), sizes, in, longestRuns);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(Row, one_guard, true, true);
BENCHMARK_CAPTURE(Row, guard_per_call, false, true);
// What the schedule computed before the longest runs.
BENCHMARK_CAPTURE(Row, guard_per_call_without_runs, false, false);
BENCHMARK_CAPTURE(Row, one_guard_without_runs, true, false);

}  // namespace

BENCHMARK_MAIN();

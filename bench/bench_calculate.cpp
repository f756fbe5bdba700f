// SPDX-License-Identifier: GPL-3.0-or-later
// The whole calculate step as the window runs it: eight field texts read and rounded, four
// results, four texts; then its parts: the four calculations with the x87 unit and with the
// software extended type, and the reading of a short and of a 20,000-digit text.
#include <random>
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "core/extended.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/read_fields.h"
#include "core/voltage_drop.h"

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
      const bool copper =
          which == vd::TDropCase::CuSinglePhase || which == vd::TDropCase::CuThreePhase;
      const bool single =
          which == vd::TDropCase::CuSinglePhase || which == vd::TDropCase::AlSinglePhase;
      float percent = vd::CalcVoltageDropIn<TExt>(
          in.c, copper ? in.cuR : in.alR, copper ? in.cuX : in.alX,
          single ? vd::SinglePhaseFactor : vd::ThreePhaseFactor, in.P, in.K, in.L,
          single ? vd::SinglePhaseDivisor : vd::ThreePhaseDivisor);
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

}  // namespace

BENCHMARK_MAIN();

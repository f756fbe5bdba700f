// The whole calculate step as the window runs it: eight field texts read and rounded, four
// results, four texts.
#include <string>

#include <benchmark/benchmark.h>

#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/voltage_drop.h"

namespace {

void CalculateFromFieldTexts(benchmark::State& state) {
  const std::string fields[] = {"1.0",    "8.2432", "0.1020", "13.888",
                                "0.1020", "0.44",   "100",    "1000"};
  for (auto _ : state) {
    vd::TDropInput in{};
    in.K = vd::ReadSingle(fields[0], ".");
    in.cuR = vd::ReadSingle(fields[1], ".");
    in.cuX = vd::ReadSingle(fields[2], ".");
    in.alR = vd::ReadSingle(fields[3], ".");
    in.alX = vd::ReadSingle(fields[4], ".");
    in.c = vd::ReadSingle(fields[5], ".");
    in.L = *vd::TryReadInteger(fields[6]);
    in.P = *vd::TryReadInteger(fields[7]);
    vd::CalcVoltageDrops(in, [](vd::TDropCase, std::optional<float> percent) {
      std::string text = vd::FormatDropPercent(*percent, ".");
      benchmark::DoNotOptimize(text);
    });
  }
}
BENCHMARK(CalculateFromFieldTexts);

}  // namespace

BENCHMARK_MAIN();

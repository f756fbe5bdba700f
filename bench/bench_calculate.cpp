// SPDX-License-Identifier: GPL-3.0-or-later
// The whole calculate step as the window runs it: eight field texts read and rounded, four
// results, four texts.
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "core/format_drop.h"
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

}  // namespace

BENCHMARK_MAIN();

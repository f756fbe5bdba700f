// SPDX-License-Identifier: GPL-3.0-or-later
// How long the error box takes to be made and laid out for a field text of 10^4, 10^5 and 10^6
// characters without a break point (digits), of right-to-left letters and digits, and of
// Chinese, which breaks anywhere. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bench/error_box
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/error_box_texts.h"
#include "platform/dialogs.h"
#include "platform/qt/controls.h"
#include "platform/qt/dialogs.h"

namespace {

using vd::platform::TDialogKind;

void ErrorBox(benchmark::State& state) {
  const std::string message = vd::bench::ErrorBoxMessage(static_cast<int>(state.range(0)),
                                                         static_cast<int>(state.range(1)));
  for (auto _ : state) {
    vd::platform::TMessageDialog dialog(
        TDialogKind::Error, QStringLiteral("电压降计算"),
        vd::platform::ToQString(vd::platform::ShownText(TDialogKind::Error, message)));
    dialog.adjustSize();
    benchmark::DoNotOptimize(dialog.size());
  }
  state.SetLabel(vd::bench::ErrorBoxTextKinds[state.range(0)]);
}
BENCHMARK(ErrorBox)
    ->ArgsProduct({{0, 1, 2}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The wrapping alone, which measures each character once.
void Lines(benchmark::State& state) {
  const QString message = vd::platform::ToQString(vd::platform::ShownText(
      TDialogKind::Error, vd::bench::ErrorBoxMessage(static_cast<int>(state.range(0)),
                                                     static_cast<int>(state.range(1)))));
  const QFont font = QApplication::font();
  for (auto _ : state) benchmark::DoNotOptimize(vd::platform::WrapLines(message, font, 640));
}
BENCHMARK(Lines)
    ->ArgsProduct({{0, 1, 2}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

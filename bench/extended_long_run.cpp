// SPDX-License-Identifier: GPL-3.0-or-later
// The software extended type against the x87 unit for as long as one likes: every operation on
// hard operands and on any bit patterns, and the whole calculation on random inputs. Prints the
// count of each kind and stops at the first difference, with exit status 1.
//   extended_long_run [operations per kind, default 10000000] [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/extended_precision.h"
#include "core/voltage_drop.h"
#include "tests/extended_differential.h"

namespace {

using namespace vd::differential;

std::string Calc(float (*calc)(float, float, float, float, std::int32_t, float, std::int32_t,
                               float),
                 const float (&v)[6], std::int32_t P, std::int32_t L) {
  try {
    return Describe(OfSingle(calc(v[0], v[1], v[2], v[3], P, v[4], L, v[5])));
  } catch (const vd::Exception& e) {
    return e.Message();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long long perKind = argc > 1 ? std::atoll(argv[1]) : 10000000;
  std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  const auto start = std::chrono::steady_clock::now();
  long long total = 0;
  const vd::TExtendedPrecision mode;
  for (TOp op : Ops) {
    for (long long i = 0; i < perKind; ++i) {
      TOperands in = HardOperands(op, random);
      if (i % 2 == 1) {  // any patterns alike, half of the time
        in.a = AnyValue(random);
        in.b = AnyValue(random);
      }
      const TOutcome soft = Software(op, in);
      const TOutcome hard = Hardware(op, in);
      if (soft != hard) {
        std::printf("%s: software %s, x87 %s\n", Describe(op, in).c_str(), Describe(soft).c_str(),
                    Describe(hard).c_str());
        return 1;
      }
    }
    std::printf("%-11s %lld agree\n", Name(op), perKind);
    total += perKind;
  }
  const long long calcs = perKind / 10;
  for (long long i = 0; i < calcs; ++i) {
    float v[6];
    for (float& x : v) {
      x = random() % 2 == 0 ? HardSingle(random)
                            : static_cast<float>(random() % 2000001) / 1000000.0f - 1.0f;
    }
    const auto P = static_cast<std::int32_t>(random()), L = static_cast<std::int32_t>(random());
    const std::string soft = Calc(vd::CalcVoltageDropIn<vd::TSoftExtended>, v, P, L);
    const std::string hard = Calc(vd::CalcVoltageDropIn<long double>, v, P, L);
    if (soft != hard) {
      std::printf("calculation %a %a %a %a %a %a P %d L %d: software %s, x87 %s\n", v[0], v[1],
                  v[2], v[3], v[4], v[5], P, L, soft.c_str(), hard.c_str());
      return 1;
    }
  }
  std::printf("%-11s %lld agree\n", "calculation", calcs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld operations and %lld calculations agree, in %.1f s\n", total, calcs, seconds);
  return 0;
}

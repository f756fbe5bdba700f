// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/bit_cast.h"
#include "core/drop_calculator.h"
#include "core/failures.h"
#include "core/voltage_drop.h"
#include "tests/table_inputs.h"

namespace vd {

// Lets googletest print a TLongestRun in failure messages; it sits in vd itself, the type's
// namespace, so argument-dependent lookup finds it.
void PrintTo(const TLongestRun& run, std::ostream* out) {
  switch (run.kind) {
    case TLongestRun::TKind::Metres:
      *out << run.metres << " m";
      break;
    case TLongestRun::TKind::None:
      *out << "none";
      break;
    case TLongestRun::TKind::NoData:
      *out << "no data";
      break;
  }
}

namespace {

// Indexed by the TDropCase value, so the order must follow the enumerators.
constexpr const char* CaseNames[] = {"Cu single-phase", "Al single-phase", "Cu three-phase",
                                     "Al three-phase"};

// Trace text with every input the result depends on except L, which callers add where it varies.
std::string Describe(const TDropInput& in, TDropCase which, float limit) {
  return testing::PrintToString(in.c) + " c, " + testing::PrintToString(in.K) + " K, Cu " +
         testing::PrintToString(in.cuR) + "/" + testing::PrintToString(in.cuX) + ", Al " +
         testing::PrintToString(in.alR) + "/" + testing::PrintToString(in.alX) + ", " +
         std::to_string(in.P) + " W, limit " + testing::PrintToString(limit) + ", " +
         CaseNames[static_cast<int>(which)];
}

// The window's own calculation with the length L; a fault is std::nullopt.
std::optional<float> WindowResult(TDropInput in, TDropCase which, std::int32_t L) {
  // in is a copy, so setting L leaves the caller's input alone.
  in.L = L;
  try {
    return CalcDropCase(in, which).value();
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// A fault counts as not below, and so does any comparison with a NaN limit, since x < NaN is
// false.
bool Below(const TDropInput& in, TDropCase which, float limit, std::int32_t L) {
  const std::optional<float> result = WindowResult(in, which, L);
  return result && *result < limit;
}

// The definition taken literally, one length after another, as far as upTo: std::nullopt when
// every length up to there is below.
std::optional<TLongestRun> RunByEveryLength(const TDropInput& in, TDropCase which, float limit,
                                            std::int32_t upTo) {
  // No data decides it before any length is tried. Otherwise the first length not below ends the
  // run: if 0 to 143 are below and 144 is not, the result is Of(143); if 0 already fails, None.
  if (!CaseTerms(in, which).HasData()) return TLongestRun::NoData();
  for (std::int32_t L = 0; L <= upTo; ++L) {
    if (!Below(in, which, limit, L)) return L == 0 ? TLongestRun::None() : TLongestRun::Of(L - 1);
  }
  return std::nullopt;
}

// The definition at the boundary and at lengths under it, for runs too long to walk.
void ExpectTheDefinitionHolds(const TDropInput& in, TDropCase which, float limit, TLongestRun run,
                              std::mt19937_64& random) {
  // Only a sample is checked. That suffices because the drop moves one way with the length and a
  // fault, once it starts, stays, as TheDropMovesOneWayAsTheLengthGrows checks.
  switch (run.kind) {
    case TLongestRun::TKind::NoData:
      EXPECT_FALSE(CaseTerms(in, which).HasData());
      return;
    case TLongestRun::TKind::None:
      EXPECT_TRUE(CaseTerms(in, which).HasData());
      EXPECT_FALSE(Below(in, which, limit, 0));
      return;
    case TLongestRun::TKind::Metres:
      break;
  }
  const std::int32_t L = run.metres;
  // ASSERT leaves this function, so a negative length never reaches the checks below.
  ASSERT_GE(L, 0);
  // At LongestLength there is no next length that must fail, so the run may end there with every
  // length below.
  if (L < LongestLength) {
    EXPECT_FALSE(Below(in, which, limit, L + 1)) << "at " << L + 1;
  }
  // The sample is 0, the run's end, up to four lengths just under it and eight drawn anywhere in
  // [0, L]; each must be below.
  std::vector<std::int32_t> under{0, L};
  for (std::int32_t back = 1; back <= 4 && back <= L; ++back) under.push_back(L - back);
  std::uniform_int_distribution<std::int32_t> anywhere(0, L);
  for (int i = 0; i < 8; ++i) under.push_back(anywhere(random));
  for (std::int32_t at : under) EXPECT_TRUE(Below(in, which, limit, at)) << "at " << at;
}

// Negates the magnitude with probability negativeShare.
float Signed(std::mt19937_64& random, float magnitude, double negativeShare) {
  return std::bernoulli_distribution(negativeShare)(random) ? -magnitude : magnitude;
}

// 2^e for an e drawn evenly from [low, high], so that every scale is met.
float Scale(std::mt19937_64& random, double low, double high) {
  return static_cast<float>(std::exp2(std::uniform_real_distribution<double>(low, high)(random)));
}

// Mostly circuits like a schedule's, and besides the corners: negative power factors, loads and
// coefficients, power factors of 0, beyond 1 and so small that long runs overflow, huge loads,
// limits of 0 or below, and conductors without data.
struct TRandomCircuit {
  TDropInput in;
  float limit;
};

// The draws depend only on the generator, so each seed gives one fixed sequence of circuits.
TRandomCircuit RandomCircuit(std::mt19937_64& random) {
  const auto pick = [&](double share) { return std::bernoulli_distribution(share)(random); };
  TDropInput in{};
  const double roll = std::uniform_real_distribution<double>(0, 1)(random);
  // Power factor: 60% a magnitude in [2^-4, 1], a fifth of these negative; 20% in [2^-149, 2^-4],
  // small enough that long runs overflow; 10% 1 plus up to 16, half negative; 10% exactly 0 or 1.
  if (roll < 0.6) {
    in.c = Signed(random, Scale(random, -4, 0), 0.2);
  } else if (roll < 0.8) {
    in.c = Signed(random, Scale(random, -149, -4), 0.2);
  } else if (roll < 0.9) {
    in.c = Signed(random, 1.0f + Scale(random, -23, 4), 0.5);
  } else {
    in.c = pick(0.5) ? 0.0f : 1.0f;
  }
  // The coefficient and the copper terms span 2^-20 to 2^20. The aluminium resistance is 0 a tenth
  // of the time, and its reactance is then 0 half the time.
  in.K = Signed(random, Scale(random, -20, 20), 0.1);
  in.cuR = Signed(random, Scale(random, -20, 20), 0.05);
  in.cuX = Signed(random, Scale(random, -20, 20), 0.05);
  in.alR = pick(0.1) ? 0.0f : Signed(random, Scale(random, -20, 20), 0.05);
  in.alX = in.alR == 0 && pick(0.5) ? 0.0f : Signed(random, Scale(random, -20, 20), 0.05);
  // Load: 5% none; a tenth of the rest the most negative int32; otherwise up to 2^30.99, 10%
  // negative. 2^30.99 stays below 2^31, so the cast to int32 cannot overflow.
  in.P = pick(0.05)  ? 0
         : pick(0.1) ? std::numeric_limits<std::int32_t>::min()
                     : static_cast<std::int32_t>(Signed(random, Scale(random, 0, 30.99), 0.1));
  // The window's limit half the time, else any scale from 2^-140 to 2^127, a tenth of them
  // negative; last, 5% of all become 0 or infinity.
  float limit = DropLimitPercent;
  if (pick(0.5)) limit = Signed(random, Scale(random, -140, 127), 0.1);
  if (pick(0.05)) limit = pick(0.5) ? 0.0f : std::numeric_limits<float>::infinity();
  return {in, limit};
}

TEST(DropCalculator, GivesTheWindowsResultsAndFaults) {
  std::mt19937_64 random(7);
  const TDropCalculator calculator;
  for (int i = 0; i < 1000; ++i) {
    TRandomCircuit circuit = RandomCircuit(random);
    // The lengths include negatives and zero, where both sides must fault or agree as well.
    circuit.in.L = std::uniform_int_distribution<std::int32_t>(-1000000, 1000000)(random);
    for (TDropCase which : DropCases) {
      SCOPED_TRACE(Describe(circuit.in, which, circuit.limit) + ", " +
                   std::to_string(circuit.in.L) + " m");
      std::string window, batch;
      // Each side ends with a value or a fault message; an empty message means no fault.
      std::optional<float> windowResult, batchResult;
      try {
        windowResult = CalcDropCase(circuit.in, which);
      } catch (const Exception& e) {
        window = e.Message();
      }
      try {
        batchResult = calculator.Case(circuit.in, which);
      } catch (const Exception& e) {
        batch = e.Message();
      }
      EXPECT_EQ(batch, window);
      // ASSERT before dereferencing, so a value on one side only ends this circuit's checks.
      ASSERT_EQ(batchResult.has_value(), windowResult.has_value());
      if (windowResult) {
        // Compared as bit patterns, so -0 against +0 fails and NaNs with the same bits pass,
        // unlike a float comparison.
        EXPECT_EQ(BitCast<std::uint32_t>(*batchResult), BitCast<std::uint32_t>(*windowResult));
      }
    }
  }
}

// The drop at one length after another, and a fault (only an overflow can come and go with the
// length) for good from its first length on: the ground for searching one boundary.
TEST(LongestRun, TheDropMovesOneWayAsTheLengthGrows) {
  std::mt19937_64 random(11);
  std::vector<std::int32_t> lengths;
  // Every length up to 99, then pairs L and L + 1 in steps of about 37%, and last the two largest
  // lengths.
  for (std::int32_t L = 0; L < 100; ++L) lengths.push_back(L);
  for (double L = 100; L < LongestLength; L *= 1.37) {
    lengths.push_back(static_cast<std::int32_t>(L));
    lengths.push_back(static_cast<std::int32_t>(L) + 1);
  }
  lengths.push_back(LongestLength - 1);
  lengths.push_back(LongestLength);
  for (int i = 0; i < 200; ++i) {
    const TRandomCircuit circuit = RandomCircuit(random);
    for (TDropCase which : DropCases) {
      // A case without data has no drop to follow.
      if (!CaseTerms(circuit.in, which).HasData()) continue;
      SCOPED_TRACE(Describe(circuit.in, which, circuit.limit));
      int direction = 0;  // 1 rising, -1 falling, 0 not yet seen
      // At length 0 the result, if there is one, must be 0; EXPECT_EQ also accepts -0.
      std::optional<float> last = WindowResult(circuit.in, which, 0);
      if (last) {
        EXPECT_EQ(*last, 0.0f);
      }
      // A fault at length 0 means every later length is expected to fault.
      bool faulted = !last;
      for (std::int32_t L : lengths) {
        const std::optional<float> result = WindowResult(circuit.in, which, L);
        if (faulted) {
          ASSERT_FALSE(result) << "a fault before " << L << " m and none at it";
          continue;
        }
        if (!result) {
          faulted = true;
          continue;
        }
        // The first nonzero step fixes the direction; equal neighbouring results are always
        // allowed, and a step the other way fails.
        const int step = *result > *last ? 1 : *result < *last ? -1 : 0;
        if (step != 0 && direction == 0) direction = step;
        ASSERT_TRUE(step == 0 || step == direction) << "turns at " << L << " m";
        last = result;
      }
    }
  }
}

TEST(LongestRun, TheSearchFindsTheBoundaryFromAnyGuess) {
  // Boundaries and guesses are 64-bit so that LongestLength + 9 and 2 * boundary + 100 do not
  // overflow; guesses below 0 and above LongestLength are included.
  for (std::int64_t boundary : std::initializer_list<std::int64_t>{
           0, 1, 2, 3, 7, 143, 65536, 1000000007, LongestLength - 1, LongestLength}) {
    for (std::int64_t guess : std::initializer_list<std::int64_t>{
             -5, 0, 1, boundary - 4, boundary - 3, boundary - 1, boundary, boundary + 1,
             boundary + 3, boundary + 4, 2 * boundary + 100, LongestLength,
             std::int64_t{LongestLength} + 9}) {
      SCOPED_TRACE(testing::Message() << "boundary " << boundary << ", guess " << guess);
      int calls = 0;
      // The predicate holds up to boundary and fails after it, the shape the search relies on;
      // calls counts how often it is asked.
      const std::int32_t found = LastBelowFrom(guess, [&](std::int32_t L) {
        ++calls;
        return L <= boundary;
      });
      EXPECT_EQ(found, boundary);
      // The guess and its neighbour settle it when the guess is right or one too high.
      if (guess == boundary || guess == boundary + 1) {
        EXPECT_LE(calls, 2);
      }
    }
  }
}

TEST(LongestRun, AsTheDefinitionWalksIt) {
  std::mt19937_64 random(3);
  const TDropCalculator calculator;
  for (int i = 0; i < 60; ++i) {
    // A rising drop whose boundary lies in the first few thousand metres; aluminium and the
    // three-phase line reach theirs later.
    const auto between = [&](double low, double high) {
      return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
    };
    TDropInput in{};
    in.c = between(0.05, 1);
    in.K = between(0.5, 2);
    in.cuR = Scale(random, -3, 4);
    // A tenth of the circuits get a reactance of 1/128 of the resistance and a negative power
    // factor. The numerator below is then negative, and so is c, so the drop per watt-metre stays
    // positive.
    in.cuX = i % 10 == 0 ? in.cuR / 128 : Scale(random, -5, 0);
    in.alR = in.cuR * between(1, 2);
    in.alX = in.cuX;
    if (i % 10 == 0) in.c = -in.c;  // with the resistance's term larger, still rising
    const float limit = i % 3 == 0 ? DropLimitPercent : Scale(random, -10, 10);
    const std::int32_t boundary = std::uniform_int_distribution<std::int32_t>(0, 2000)(random);
    // The copper single-phase drop per watt per metre, written out in double with the window's
    // constants. P is chosen so that this drop reaches the limit halfway between boundary and
    // boundary + 1. With 0.0001 per watt-metre, a limit of 5 and a boundary of 99, P = 5 / (0.0001
    // × 99.5) ≈ 502.
    const double c = in.c;
    const double perWattMetre = (std::sqrt(1 - c * c) * in.cuX + in.cuR * c) * SinglePhaseFactor *
                                in.K / (SinglePhaseDivisor * c);
    // The clamp keeps P between 1 and the largest int32 before the cast, whatever the division
    // gives.
    in.P = static_cast<std::int32_t>(
        std::clamp(limit / (perWattMetre * (boundary + 0.5)), 1.0, 2147483647.0));
    for (TDropCase which : DropCases) {
      SCOPED_TRACE(Describe(in, which, limit));
      // Every case's boundary must lie within 20000 m; otherwise the walk gives nullopt and the
      // ASSERT stops.
      const std::optional<TLongestRun> walked = RunByEveryLength(in, which, limit, 20000);
      ASSERT_TRUE(walked);
      EXPECT_EQ(calculator.LongestRun(in, which, limit), *walked);
    }
  }
}

TEST(LongestRun, HoldsItsDefinitionOnRandomCircuits) {
  std::mt19937_64 random(5);
  const TDropCalculator calculator;
  for (int i = 0; i < 3000; ++i) {
    const TRandomCircuit circuit = RandomCircuit(random);
    for (TDropCase which : DropCases) {
      SCOPED_TRACE(Describe(circuit.in, which, circuit.limit));
      const TLongestRun run = calculator.LongestRun(circuit.in, which, circuit.limit);
      ExpectTheDefinitionHolds(circuit.in, which, circuit.limit, run, random);
    }
  }
}

TEST(LongestRun, NamedCases) {
  const TDropInput sodium =
      FromTables(0, 1, 0, 1000);  // 2.5 mm²: 3.49%, 5.82%, 0.58%, 0.97% at 100 m
  // Copies the input, applies one change to the copy and returns it.
  const auto with = [](TDropInput in, auto change) {
    change(in);
    return in;
  };
  // From the sodium lamp's drops: copper single-phase at 3.49% per 100 m reaches the limit after
  // 143 m, and aluminium at 5.82% after 85 (143 × 3.49 / 5.82 ≈ 85.8); a 10% limit roughly doubles
  // 143 to 286. A load of 0 gives 0 at every length. That is below any positive limit, so the run
  // is LongestLength, but 0 is not below a limit of 0. A limit of denorm_min admits only the 0 at
  // length 0.
  const struct {
    const char* tag;
    TDropInput in;
    TDropCase which;
    float limit;
    TLongestRun run;
  } cases[] = {
      {"sodium lamp, copper single-phase", sodium, TDropCase::CuSinglePhase, DropLimitPercent,
       TLongestRun::Of(143)},
      {"sodium lamp, aluminium single-phase", sodium, TDropCase::AlSinglePhase, DropLimitPercent,
       TLongestRun::Of(85)},
      {"sodium lamp, copper three-phase", sodium, TDropCase::CuThreePhase, DropLimitPercent,
       TLongestRun::Of(856)},
      {"sodium lamp, aluminium three-phase", sodium, TDropCase::AlThreePhase, DropLimitPercent,
       TLongestRun::Of(513)},
      {"a limit of 10%", sodium, TDropCase::CuSinglePhase, 10.0f, TLongestRun::Of(286)},
      {"a negative power factor", with(sodium, [](TDropInput& in) { in.c = -0.44f; }),
       TDropCase::CuSinglePhase, DropLimitPercent, TLongestRun::Of(150)},
      {"power factor 0", with(sodium, [](TDropInput& in) { in.c = 0.0f; }),
       TDropCase::CuSinglePhase, DropLimitPercent, TLongestRun::None()},
      {"power factor -0", with(sodium, [](TDropInput& in) { in.c = -0.0f; }),
       TDropCase::AlThreePhase, DropLimitPercent, TLongestRun::None()},
      {"power factor 1.5", with(sodium, [](TDropInput& in) { in.c = 1.5f; }),
       TDropCase::CuSinglePhase, DropLimitPercent, TLongestRun::None()},
      {"power factor -1.5", with(sodium, [](TDropInput& in) { in.c = -1.5f; }),
       TDropCase::AlSinglePhase, DropLimitPercent, TLongestRun::None()},
      {"aluminium of 1.5 mm² has no data", FromTables(3, 0, 0, 2000), TDropCase::AlSinglePhase,
       DropLimitPercent, TLongestRun::NoData()},
      {"copper of 1.5 mm² has", FromTables(3, 0, 0, 2000), TDropCase::CuSinglePhase,
       DropLimitPercent, TLongestRun::Of(44)},
      {"no data even with power factor 0",
       with(FromTables(3, 0, 0, 2000), [](TDropInput& in) { in.c = 0.0f; }),
       TDropCase::AlThreePhase, DropLimitPercent, TLongestRun::NoData()},
      {"no load", with(sodium, [](TDropInput& in) { in.P = 0; }), TDropCase::CuSinglePhase,
       DropLimitPercent, TLongestRun::Of(LongestLength)},
      {"a limit of 0", sodium, TDropCase::CuSinglePhase, 0.0f, TLongestRun::None()},
      {"a limit of -0", sodium, TDropCase::CuSinglePhase, -0.0f, TLongestRun::None()},
      {"a negative limit", sodium, TDropCase::CuThreePhase, -5.0f, TLongestRun::None()},
      {"no load and a limit of 0", with(sodium, [](TDropInput& in) { in.P = 0; }),
       TDropCase::CuSinglePhase, 0.0f, TLongestRun::None()},
      {"the smallest positive limit: only a result of 0", sodium, TDropCase::CuSinglePhase,
       std::numeric_limits<float>::denorm_min(), TLongestRun::Of(0)},
      {"a negative load: the drop falls and never reaches the limit",
       with(sodium, [](TDropInput& in) { in.P = -1000; }), TDropCase::CuSinglePhase,
       DropLimitPercent, TLongestRun::Of(LongestLength)},
      {"a negative coefficient likewise", with(sodium, [](TDropInput& in) { in.K = -1.0f; }),
       TDropCase::AlThreePhase, DropLimitPercent, TLongestRun::Of(LongestLength)},
      {"a falling drop with a huge load ends where it overflows",
       with(sodium,
            [](TDropInput& in) {
              // The falling drop stays below the limit, so the run ends at 403668 m, the last
              // length before the result overflows.
              in.c = 1e-30f;
              in.P = -2000000000;
            }),
       TDropCase::CuSinglePhase, DropLimitPercent, TLongestRun::Of(403668)},
      {"no limit but the overflow",
       with(sodium,
            [](TDropInput& in) {
              // With an infinite limit only the overflow ends the run. With the largest single as
              // the limit it ends 24 m sooner: the results from 403668281 m to the overflow are
              // finite but not below the largest single.
              in.c = 1e-27f;
              in.P = 2000000000;
            }),
       TDropCase::CuSinglePhase, std::numeric_limits<float>::infinity(),
       TLongestRun::Of(403668304)},
      {"the largest single as the limit",
       with(sodium,
            [](TDropInput& in) {
              in.c = 1e-27f;
              in.P = 2000000000;
            }),
       TDropCase::CuSinglePhase, std::numeric_limits<float>::max(), TLongestRun::Of(403668280)},
      {"an infinite limit and a small drop", sodium, TDropCase::CuSinglePhase,
       std::numeric_limits<float>::infinity(), TLongestRun::Of(LongestLength)},
      {"a NaN limit: nothing is below it", sodium, TDropCase::CuSinglePhase,
       std::numeric_limits<float>::quiet_NaN(), TLongestRun::None()},
  };
  // A fixed seed for the lengths ExpectTheDefinitionHolds samples.
  std::mt19937_64 random(1);
  const TDropCalculator calculator;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + ": " + Describe(c.in, c.which, c.limit));
    const TLongestRun run = calculator.LongestRun(c.in, c.which, c.limit);
    EXPECT_EQ(run, c.run);
    ExpectTheDefinitionHolds(c.in, c.which, c.limit, run, random);
    // Runs under 100000 m are also walked length by length; longer ones would make the walk slow.
    if (run.metres < 100000) {
      EXPECT_EQ(RunByEveryLength(c.in, c.which, c.limit, 100000), run);
    }
  }
}

}  // namespace
}  // namespace vd

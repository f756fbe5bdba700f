// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drop_calculator.h"
#include "core/failures.h"
#include "core/format_drop.h"
#include "core/numbers.h"
#include "core/tables.h"
#include "core/voltage_drop.h"
#include "tests/table_inputs.h"

namespace vd {
namespace {

// One result as shown to the user: the formatted percent with its verdict, or "no data" with no
// verdict.
struct Shown {
  std::string text;
  std::optional<TDropVerdict> verdict;  // none where there is no data
  bool operator==(const Shown&) const = default;
};

// Keeps the results in delivery order. There are four per input, and the second and fourth become
// "no data" when the aluminium row is empty.
std::vector<Shown> ShownResults(const TDropInput& in) {
  std::vector<Shown> shown;
  CalcVoltageDrops(in, [&](TDropCase, std::optional<float> percent) {
    shown.push_back(percent ? Shown{FormatDropPercent(*percent, "."), DropVerdict(*percent)}
                            : Shown{"no data", std::nullopt});
  });
  return shown;
}

constexpr TDropVerdict tooHigh = TDropVerdict::TooHigh;
constexpr TDropVerdict accepted = TDropVerdict::Accepted;

// The lookups return something that tests false outside the rows, for negative indices too.
TEST(Tables, RowsByPositionAndNothingOutside) {
  EXPECT_EQ(LuminaireTypes.size(), 6u);
  EXPECT_EQ(ConductorSizes.size(), 13u);
  EXPECT_EQ(LuminaireTypeAt(0)->name, "高压钠灯");
  EXPECT_EQ(LuminaireTypeAt(5)->lossCoefficient, "1.1");
  EXPECT_EQ(ConductorSizeAt(1)->alR, "13.888");
  EXPECT_EQ(ConductorSizeAt(2)->size, "4.0");
  EXPECT_EQ(ConductorSizeAt(12)->cuR, "0.1374");
  for (int outside : {-1, -2, 6, 100}) EXPECT_FALSE(LuminaireTypeAt(outside)) << outside;
  for (int outside : {-1, 13, 1000}) EXPECT_FALSE(ConductorSizeAt(outside)) << outside;
  // Every table text reads back as a number.
  for (const TConductorSize& row : ConductorSizes) {
    for (std::string_view text : {row.size, row.cuR, row.cuX, row.alR, row.alX}) {
      EXPECT_NO_THROW(ReadSingle(text, ".")) << text;
    }
  }
}

// A zero length or a zero load gives 0.00% in every case. A negative length gives negative drops,
// which are accepted because only values of 5 and above are too high.
TEST(VoltageDrops, WorkedExamples) {
  const struct {
    const char* tag;
    TDropInput in;
    std::vector<Shown> shown;
  } cases[] = {
      {"high-pressure sodium lamp on 2.5 mm2, 100 m, 1000 W",
       FromTables(0, 1, 100, 1000),
       {{"3.49%", accepted}, {"5.82%", tooHigh}, {"0.58%", accepted}, {"0.97%", accepted}}},
      {"incandescent lamp on 1.5 mm2, 50 m, 2000 W: aluminium has no data",
       FromTables(3, 0, 50, 2000),
       {{"5.68%", tooHigh},
        {"no data", std::nullopt},
        {"0.95%", accepted},
        {"no data", std::nullopt}}},
      {"zero length",
       FromTables(0, 1, 0, 1000),
       {{"0.00%", accepted}, {"0.00%", accepted}, {"0.00%", accepted}, {"0.00%", accepted}}},
      {"zero load",
       FromTables(0, 1, 100, 0),
       {{"0.00%", accepted}, {"0.00%", accepted}, {"0.00%", accepted}, {"0.00%", accepted}}},
      {"negative length",
       FromTables(0, 1, -100, 1000),
       {{"-3.49%", accepted}, {"-5.82%", accepted}, {"-0.58%", accepted}, {"-0.97%", accepted}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(ShownResults(c.in), c.shown);
  }
}

TEST(VoltageDrops, TheFormulaWithoutTheNoDataRule) {
  // With c = 1 the reactance vanishes, and the empty aluminium row gives plain zeros.
  const TDropInput in = FromTables(3, 0, 50, 2000);
  // CalcVoltageDrop alone turns the empty aluminium row into 0. The "no data" rule lives only in
  // CalcVoltageDrops.
  EXPECT_EQ(CalcVoltageDrop(in.c, in.alR, in.alX, SinglePhaseFactor, in.P, in.K, in.L,
                            SinglePhaseDivisor),
            0.0f);
  EXPECT_EQ(
      CalcVoltageDrop(1.0f, 13.7387f, 123.0f, SinglePhaseFactor, 2000, 1.0f, 50,
                      SinglePhaseDivisor),
      CalcVoltageDrop(1.0f, 13.7387f, 0.0f, SinglePhaseFactor, 2000, 1.0f, 50, SinglePhaseDivisor));
}

// The products must be exact floats. 220 * 220 * 1000 = 48400000 is the divisor passed in the
// flags test below, and 144795200 is compared in long double so that no rounding can hide.
TEST(VoltageDrops, ConstantsAreExactSingles) {
  EXPECT_EQ(SinglePhaseDivisor, 220.0f * 220.0f * 1000.0f);
  EXPECT_EQ(ThreePhaseDivisor, 220.0f * 380.0f * 1732.0f);
  EXPECT_EQ(static_cast<long double>(ThreePhaseDivisor), 144795200.0L);
}

TEST(DropVerdict, DecidedOnTheValue) {
  EXPECT_EQ(DropVerdict(5.0f), tooHigh);
  // The cut-off is 5.0. The float just below it is accepted even though it prints as "5.00%".
  EXPECT_EQ(DropVerdict(1e30f), tooHigh);
  const float justBelow = std::nextafter(5.0f, 0.0f);
  EXPECT_EQ(DropVerdict(justBelow), accepted);
  EXPECT_EQ(FormatDropPercent(justBelow, "."), "5.00%");
  EXPECT_EQ(DropVerdict(-7.0f), accepted);
  EXPECT_EQ(DropVerdict(0.0f), accepted);
}

TEST(VoltageDrops, FaultsEndTheCalculationWithTheirKind) {
  const TDropInput base = FromTables(0, 1, 100, 1000);
  const struct {
    const char* tag;
    float c;
    std::int32_t L;
    const char* message;
  } cases[] = {
      {"power factor 0", 0.0f, 100, "Floating point division by zero"},
      {"power factor 0 and length 0", 0.0f, 0, "Invalid floating point operation"},
      {"power factor 1.5", 1.5f, 100, "Invalid floating point operation"},
      {"power factor -1.5", -1.5f, 100, "Invalid floating point operation"},
      {"tiny power factor", 1e-41f, 100, "Floating point overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Each case changes one field of the sodium example. The run afterwards shows that a fault
    // leaves nothing behind for the next calculation.
    TDropInput in = base;
    in.c = c.c;
    in.L = c.L;
    int delivered = 0;
    try {
      CalcVoltageDrops(in, [&](TDropCase, std::optional<float>) { ++delivered; });
      ADD_FAILURE() << "no fault";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(delivered, 0);  // the copper single-phase result always meets the fault first
    EXPECT_EQ(
        ShownResults(base),
        (std::vector<Shown>{
            {"3.49%", accepted}, {"5.82%", tooHigh}, {"0.58%", accepted}, {"0.97%", accepted}}));
  }
}

TEST(VoltageDrops, EarlierResultsAreDeliveredBeforeAFault) {
  // Aluminium twenty times the copper values overflows while copper still fits.
  const TDropInput in{
      .c = 4e-36f, .K = 1, .cuR = 1, .cuX = 1, .alR = 20, .alX = 20, .L = 1000, .P = 100000};
  std::vector<TDropCase> delivered;
  EXPECT_THROW(CalcVoltageDrops(
                   in, [&](TDropCase which, std::optional<float>) { delivered.push_back(which); }),
               EOverflow);
  // The copper single-phase result is delivered before the aluminium overflow ends the run.
  EXPECT_EQ(delivered, std::vector<TDropCase>{TDropCase::CuSinglePhase});
}

TEST(VoltageDrops, NegativePowerFactorWithinRangeIsComputed) {
  TDropInput in = FromTables(0, 1, 100, 1000);
  in.c = -0.44f;
  // R * c turns the dividend negative, and D * c the divisor: the drop comes out positive.
  EXPECT_EQ(ShownResults(in).front(), (Shown{"3.32%", accepted}));
}

#if defined(__i386__) || defined(__x86_64__)
// fnstcw stores the x87 control word to memory, holding its precision and rounding fields.
unsigned short X87ControlWord() {
  unsigned short word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetX87ControlWord(unsigned short word) {
  // fldcw loads the word, changing the precision and rounding of every later x87 operation in this
  // thread.
  __asm__ volatile("fldcw %0" : : "m"(word));
}

// The status word's six sticky flags (invalid, denormal, zero divide, overflow, underflow,
// inexact).
unsigned short X87Flags() {
  unsigned short status = 0;
  __asm__ volatile("fnstsw %0" : "=m"(status));
  // The low six bits are the sticky flags named above.
  return status & 0x3F;
}

TEST(VoltageDrops, LeavesTheCallersFlagsAsTheyWere) {
  // Flags are cleared first, so a clean caller must still see none after an inexact calculation.
  // The second run checks that a flag the caller set beforehand is kept, not cleared.
  __asm__ volatile("fnclex");
  // The sodium-lamp example is inexact at almost every step.
  CalcVoltageDropIn<long double>(0.44f, 8.2432f, 0.102f, 200.0f, 1000, 1.0f, 100, 48400000.0f);
  EXPECT_EQ(X87Flags(), 0);

  volatile long double third = 1.0L;
  third = third / 3.0L;  // sets the inexact flag, which the caller may be watching
  const unsigned short before = X87Flags();
  ASSERT_NE(before, 0);
  CalcVoltageDropIn<long double>(0.44f, 8.2432f, 0.102f, 200.0f, 1000, 1.0f, 100, 48400000.0f);
  EXPECT_EQ(X87Flags(), before);
  __asm__ volatile("fnclex");
}

TEST(VoltageDrops, ExtendedPrecisionWhateverTheProcessSet) {
  // R * P = 0x5c555440000001 needs 55 bits: rounded to 53 it falls exactly halfway between two
  // singles and then to the even one below; exact, it lies above halfway and the single above.
  constexpr float R = 16777213.0f;
  constexpr std::int32_t P = 1549096277;
  // The exact product is formed in 64-bit integers and rounded to float only once.
  const float exact = static_cast<float>(std::uint64_t{16777213} * std::uint64_t{P});
  // The process word is restored after each case, so that later tests run under it.
  const unsigned short processWord = X87ControlWord();
  // 0x037F is the usual default of 64 bits with rounding to nearest.
  for (unsigned short word :
       {std::uint16_t{0x037F}, std::uint16_t{0x027F}, std::uint16_t{0x0F7F}}) {
    SCOPED_TRACE(testing::Message() << "control word 0x" << std::hex << word);
    SetX87ControlWord(word);  // 0x027F: 53 bits, as Windows sets; 0x0F7F: 64 bits, toward zero
    // The unit itself, and CalcVoltageDrop whichever type it was built with.
    const float unit = CalcVoltageDropIn<long double>(1.0f, R, 0.0f, 1.0f, P, 1.0f, 1, 1.0f);
    const float result = CalcVoltageDrop(1.0f, R, 0.0f, 1.0f, P, 1.0f, 1, 1.0f);
    const unsigned short after = X87ControlWord();
    SetX87ControlWord(processWord);
    EXPECT_EQ(unit, exact);
    EXPECT_EQ(result, exact);
    // The calculation must also put back whatever word it found.
    EXPECT_EQ(after, word);
  }
}

TEST(DropCalculator, HoldsExtendedPrecisionForItsLifetime) {
  // The case of ExtendedPrecisionWhateverTheProcessSet, under a 53-bit process word.
  constexpr float R = 16777213.0f;
  constexpr std::int32_t P = 1549096277;
  const float exact = static_cast<float>(std::uint64_t{16777213} * std::uint64_t{P});
  const unsigned short processWord = X87ControlWord();
  // A 53-bit word as the process's own, the case where the calculator's own precision matters.
  SetX87ControlWord(0x027F);
  float first = 0, second = 0;
  {
    const TDropCalculator calculator;
    first = calculator.Drop(1.0f, R, 0.0f, 1.0f, P, 1.0f, 1, 1.0f);
    // The throw happens in the middle of the calculator's lifetime, and the next call must still
    // be exact.
    EXPECT_THROW(calculator.Drop(0.0f, R, 1.0f, 1.0f, P, 1.0f, 1, 1.0f), EZeroDivide);
    second = calculator.Drop(1.0f, R, 0.0f, 1.0f, P, 1.0f, 1, 1.0f);
  }
  const unsigned short after = X87ControlWord();
  SetX87ControlWord(processWord);
  EXPECT_EQ(first, exact);
  EXPECT_EQ(second, exact);
  // When the calculator is gone, the process word it found is in force again.
  EXPECT_EQ(after, 0x027F);
}
#endif

}  // namespace
}  // namespace vd

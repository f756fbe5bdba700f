// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule program through its library: the rows it computes, the files it reads and
// writes, its options and exit status.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/failures.h"
#include "core/numbers.h"
#include "core/tables.h"
#include "schedule/console/book_css.h"
#include "schedule/console/files.h"
#include "schedule/console/program.h"
#include "schedule/engine/book.h"
#include "schedule/engine/book_document.h"
#include "schedule/engine/circuit.h"
#include "schedule/engine/names.h"
#include "schedule/engine/schedule.h"
#include "schedule/formats/csv_reader.h"
#include "schedule/formats/xlsx.h"
#include "tests/schedule/occurrences.h"
#include "tests/schedule/office_workbook.h"
#include "tests/schedule/scratch_folder.h"
#include "tests/window_cases.h"
#include "text/gb18030.h"

namespace vd::schedule {
namespace {

using namespace std::string_literals;
using TRecords = std::vector<std::vector<std::string>>;

// Parses CSV text with the program's own reader into each record's fields, so tests compare fields
// rather than bytes, quotes and line endings.
TRecords ReadAll(const std::string& csv, char delimiter = ',') {
  std::istringstream in(csv);
  TCsvReader reader(in, delimiter);
  TCsvRecord record;
  TRecords records;
  while (reader.Next(record)) records.push_back(record.fields);
  return records;
}

// records is out read as comma-separated; tests of another delimiter read out again themselves.
struct TRun {
  int status;
  std::string out;
  std::string err;
  TRecords records;
};

// localeSymbol is the console's locale decimal symbol. The program follows it where
// --decimal-symbol is not given, as the comma runs below show.
TRun RunCommand(std::vector<std::string> args, const std::string& input = "",
                std::string localeSymbol = ".") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  TConsole console{.in = in, .out = out, .err = err, .localeDecimalSymbol = localeSymbol};
  const int status = RunProgram(args, console);
  return {status, out.str(), err.str(), ReadAll(out.str())};
}

// The columns the program adds, as they stand at the end of a row.
std::vector<std::string> Added(const std::vector<std::string>& row) {
  // Takes the last OutputColumns.size() fields. This holds only while no surplus fields follow the
  // added ones, so rows longer than their header are compared whole instead, as in the empty-rows
  // test.
  return {row.end() - static_cast<long>(OutputColumns.size()), row.end()};
}

// The first fields of a row: those an input row had.
std::vector<std::string> Leading(const std::vector<std::string>& row, std::size_t count) {
  // Clipped to the row's length, so a short row gives fewer fields and the comparison with the
  // input fails instead of reading past the end.
  return {row.begin(), row.begin() + static_cast<long>(std::min(count, row.size()))};
}

// Fields are joined with '|', so a whole row compares as one string and prints readably. An empty
// field shows as two bars in a row.
std::string Joined(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : "|") + fields[i];
  return out;
}

std::string Gbk(std::string_view utf8) {
  return text::Gb18030FromUtf8(utf8);
}

std::vector<std::string> Plus(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The header of the rows test: the circuit, the four required columns, and six overrides (power
// factor, loss coefficient, and each metal's R and X).
constexpr std::string_view CircuitHeader =
    "circuit,luminaire,cross_section,length_m,load_w,power_factor,loss_coefficient,cu_r,cu_x,"
    "al_r,al_x\n";

// What the window's worked example (高压钠灯, 2.5 mm², 100 m, 1000 W) adds, the error empty.
constexpr std::string_view WorkedResults =
    "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|";
// The worked example's four required cells, for a header of luminaire, cross-section, length and
// load in that order.
constexpr std::string_view WorkedRow = "高压钠灯,2.5,100,1000";

// Each row: luminaire, cross-section, length, load and the six overrides, and what the program
// adds: the four texts, the four verdicts, the four smallest sizes, the four longest runs and the
// error ("@" for the row's line).
TEST(ScheduleRows, EachLuminaireSizesOverridesStopsAndFailures) {
  // Each input follows the circuit cell, which holds the tag. Its ten fields fill CircuitHeader's
  // other columns, and an empty one leaves that value to the tables. added lists the program's
  // columns in order: four drops (copper and aluminium single-phase, then the same three-phase),
  // four verdicts, four smallest sizes, four longest runs, then the error.
  const struct {
    const char* tag;
    const char* input;
    const char* added;
  } cases[] = {
      {"worked example: sodium lamp 2.5 mm2", "高压钠灯,2.5,100,1000,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|"},
      {"incandescent 1.5 mm2: aluminium has no data, and is skipped for the smallest size",
       "白炽灯、卤钨灯,1.5,50,2000,,,,,,",
       "5.68%|无数据|0.95%|无数据|high||ok||2.5|4.0|1.5|2.5|44|无数据|263|无数据|"},
      {"metal halide 4.0", "金属卤化物灯,4.0,80,1500,,,,,,",
       "3.16%|5.26%|0.53%|0.88%|ok|high|ok|ok|4.0|6.0|1.5|2.5|126|76|756|454|"},
      {"gas discharge 16", "气体放电灯,16,250,6000,,,,,,",
       "10.45%|17.01%|1.75%|2.84%|high|high|ok|ok|50|70|6.0|10|119|73|715|439|"},
      {"incandescent 6.0", "白炽灯、卤钨灯,6.0,120,3000,,,,,,",
       "5.11%|8.61%|0.85%|1.44%|high|high|ok|ok|10|16|1.5|2.5|117|69|702|417|"},
      {"socket 10", "一般单项插座,10,60,4000,,,,,,",
       "2.10%|3.50%|0.35%|0.58%|ok|ok|ok|ok|6.0|10|1.5|2.5|142|85|855|513|"},
      {"mercury 25", "汞灯,25,300,8000,,,,,,",
       "10.24%|16.41%|1.71%|2.74%|high|high|ok|ok|70|120|10|16|146|91|876|546|"},
      {"sodium 150: no size is enough on a single-phase line", "高压钠灯,150,500,10000,,,,,,",
       "5.35%|7.29%|0.89%|1.22%|high|high|ok|ok|none|none|16|35|467|342|2794|2050|"},
      {"a size's name with blanks around it", "高压钠灯, 2.5 ,100,1000,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|"},
      {"whole numbers in the window's hexadecimal forms", "高压钠灯,2.5,$64,x3E8,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|"},
      {"a negative length keeps its sign; the longest runs are the same",
       "高压钠灯,2.5,-100,1000,,,,,,",
       "-3.49%|-5.82%|-0.58%|-0.97%|ok|ok|ok|ok|1.5|2.5|1.5|2.5|143|85|856|513|"},
      {"results past 100: even one metre is too long", "高压钠灯,2.5,2147483647,2147483647,,,,,,",
       "161054042619904.00%|268624451338240.00%|26917382127616.00%|44895905513472.00%|"
       "high|high|high|high|none|none|none|none|0|0|0|0|"},

      {"just under 5 % on 50 mm2 three-phase: 50 is enough, and 1 m",
       "高压钠灯,50,1,13413010,,,,,,",
       "29.92%|45.56%|5.00%|7.61%|high|high|ok|high|none|none|50|95|0|0|1|0|"},
      {"just at 5 % on 50 mm2 three-phase: 70 is the smallest, 0 m the longest",
       "高压钠灯,50,1,13413011,,,,,,",
       "29.92%|45.56%|5.00%|7.61%|high|high|high|high|none|none|70|95|0|0|0|0|"},
      {"just under 5 % on 150 mm2 single-phase: 150", "一般单项插座,150,1,6644700,,,,,,",
       "5.00%|7.58%|0.84%|1.27%|ok|high|ok|ok|150|none|25|35|1|0|5|3|"},
      {"just at 5 % on 150 mm2 single-phase: none", "一般单项插座,150,1,6644701,,,,,,",
       "5.00%|7.58%|0.84%|1.27%|high|high|ok|ok|none|none|25|35|0|0|5|3|"},

      {"power factor typed over", "高压钠灯,2.5,100,1000,0.9,,,,,",
       "3.43%|5.76%|0.57%|0.96%|ok|high|ok|ok|2.5|4.0|1.5|2.5|145|86|873|519|"},
      {"loss coefficient overridden", "高压钠灯,2.5,100,1000,,2,,,,",
       "6.98%|11.65%|1.17%|1.95%|high|high|ok|ok|4.0|6.0|1.5|2.5|71|42|428|256|"},
      {"copper resistance overridden: the smallest size still uses the table, the run not",
       "高压钠灯,2.5,100,1000,,,1,,,",
       "0.50%|5.82%|0.08%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|1001|85|5992|513|"},
      {"aluminium overridden to no data", "高压钠灯,2.5,100,1000,,,,,0,0",
       "3.49%|无数据|0.58%|无数据|ok||ok||2.5|4.0|1.5|2.5|143|无数据|856|无数据|"},
      {"a tiny power factor: the exponent form", "高压钠灯,2.5,100,1000,1e-30,,,,,",
       "4.21487595207811393E28%|4.21487595207811393E28%|7.04443200154361711E27%|"
       "7.04443200154361711E27%|high|high|high|high|none|none|none|none|0|0|0|0|"},

      {"no luminaire", ",2.5,100,1000,,,,,,", "||||||||||||||||数据不足: 灯具类型"},
      {"no cross-section", "汞灯,,100,1000,,,,,,", "||||||||||||||||数据不足: 导线截面"},
      {"an unknown luminaire", "荧光灯,2.5,100,1000,,,,,,",
       "||||||||||||||||第 @ 行: 未知的灯具类型 '荧光灯'"},
      {"an unknown cross-section", "汞灯,3,100,1000,,,,,,",
       "||||||||||||||||第 @ 行: 未知的导线截面 '3'"},
      {"no length", "高压钠灯,2.5,,1000,,,,,,", "||||||||||||||||线路长度未知！"},
      {"a length that is not whole says it is in whole metres", "高压钠灯,2.5,12.5,1000,,,,,,",
       "||||||||||||||||线路长度未知！线路长度以整米计，'12.5' 不是整数"},
      {"a load that is not whole says it is in whole watts", "高压钠灯,2.5,100,1000.5,,,,,,",
       "||||||||||||||||计算负荷未知！计算负荷以整瓦计，'1000.5' 不是整数"},
      {"whole numbers as spreadsheets write them: zeros after the point, thousands",
       "高压钠灯,2.5,100.0,\"1,000.00\",,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|"},
      {"whole numbers as people type them: a trailing blank, fullwidth digits",
       "高压钠灯,2.5,100 ,１，０００,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|143|85|856|513|"},
      {"separators out of their groups of three are no number", "高压钠灯,2.5,100,\"10,00\",,,,,,",
       "||||||||||||||||计算负荷未知！"},
      {"no load", "高压钠灯,2.5,100,,,,,,,", "||||||||||||||||计算负荷未知！"},
      {"length before load", "高压钠灯,2.5,x,y,,,,,,", "||||||||||||||||线路长度未知！"},
      {"a bad decimal field before a bad length", "高压钠灯,2.5,x,1000,,x,,,,",
       "||||||||||||||||'x' is not a valid floating point value."},
      {"a power factor that is not a number", "高压钠灯,2.5,100,1000,abc,,,,,",
       "||||||||||||||||'abc' is not a valid floating point value."},
      {"a power factor of one space is typed, not empty", "高压钠灯,2.5,100,1000, ,,,,,",
       "||||||||||||||||' ' is not a valid floating point value."},
      {"a power factor beyond single range", "高压钠灯,2.5,100,1000,1e300,,,,,",
       "||||||||||||||||Floating point overflow."},
      {"power factor 0: every size and every length fails too", "高压钠灯,2.5,100,1000,0,,,,,",
       "||||||||none|none|none|none|none|none|none|none|Floating point division by zero."},
      {"power factor 1.5", "高压钠灯,2.5,100,1000,1.5,,,,,",
       "||||||||none|none|none|none|none|none|none|none|Invalid floating point operation."},
      {"power factor 0 and no load: 0 / 0", "高压钠灯,2.5,100,0,0,,,,,",
       "||||||||none|none|none|none|none|none|none|none|Invalid floating point operation."},
      {"an overflow at the second result keeps the first; each run is its own result's",
       "高压钠灯,2.5,100,10000,,,,,1e38,",
       "34.92%||||high||||25|35|4.0|6.0|14|0|85|0|Floating point overflow."},
  };
  // The tag is quoted because some tags hold commas, and it fills the circuit column so each
  // record names its case.
  std::string csv(CircuitHeader);
  // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in "\"" + std::string.
  for (const auto& c : cases) csv.append("\"").append(c.tag).append("\",").append(c.input) += "\n";
  // "-" makes the program read the schedule from standard input.
  const TRun run = RunCommand({"-"}, csv);
  // Some rows fail, so the status is ExitRowErrors, not ExitComputed, yet each row is still
  // written.
  EXPECT_EQ(run.status, ExitRowErrors);
  // One record per case plus the header: a row in error is never dropped.
  ASSERT_EQ(run.records.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].tag) + ": " + cases[i].input);
    std::string added = cases[i].added;
    if (const std::size_t at = added.find('@'); at != std::string::npos) {
      added.replace(at, 1, std::to_string(i + 2));
    }
    // Added takes the program's columns here, since every input row has exactly the header's
    // eleven fields.
    EXPECT_EQ(Joined(Added(run.records[i + 1])), added);
  }
}

// The smallest size by its definition, tried size by size against the core, for circuits of
// every luminaire, power factors across (0, 1], lengths and loads of both signs and all scales.
TEST(ScheduleRows, TheSmallestSizeIsTheFirstThatIsEnough) {
  // The calculator reads decimals with '.', as the ReadSingle calls below do.
  const TCircuitCalculator calculator(".");
  // A fixed seed, so a failing case comes back on the next run.
  std::mt19937 random(7);
  // The factors cover the table's own (empty), values inside (0, 1] down to 1e-20, and -0.5, 1.5
  // and 0 outside it.
  const char* const factors[] = {"", "1", "0.999", "0.5", "0.01", "1e-20", "-0.5", "1.5", "0"};
  for (int n = 0; n < 3000; ++n) {
    // Lengths from -200 to 1,800 m: random() % 2001 gives 0 to 2,000 before 200 is taken off.
    const std::string length = std::to_string(static_cast<int>(random() % 2001) - 200);
    // A random int32 shifted right by 0 to 30 bits keeps its sign and lands at any scale, from the
    // full range down to 0 or -1.
    const std::string load = std::to_string(static_cast<std::int32_t>(random()) >> (random() % 31));
    const TLuminaireType& lamp = LuminaireTypes[random() % LuminaireTypes.size()];
    const std::string factor = factors[random() % std::size(factors)];
    TCircuit circuit;
    circuit.luminaire = lamp.name;
    // The row's own size is fixed at 10. The expected value below tries every size of the tables,
    // so the result must not depend on it.
    circuit.crossSection = "10";
    circuit.fields.powerFactor = factor;
    circuit.fields.length = length;
    circuit.fields.load = load;
    TCircuitResult result;
    calculator.Compute(circuit, result);
    TDropInput in{};
    // An empty factor takes the luminaire's from the table, as the program does.
    in.c = ReadSingle(factor.empty() ? lamp.powerFactor : factor, ".");
    in.K = ReadSingle(lamp.lossCoefficient, ".");
    in.L = std::stoi(length);
    in.P = std::stoi(load);
    // For each drop case, expected is the first size in the table's order whose drop is accepted.
    // NoSizeText stays when no size is.
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      std::string expected(NoSizeText);
      for (const TConductorSize& size : ConductorSizes) {
        in.cuR = ReadSingle(size.cuR, ".");
        in.cuX = ReadSingle(size.cuX, ".");
        in.alR = ReadSingle(size.alR, ".");
        in.alX = ReadSingle(size.alX, ".");
        std::optional<float> percent;
        // A size whose calculation throws or gives no value is not enough, and the search goes on
        // to the next size.
        try {
          percent = CalcDropCase(in, DropCases[i]);
        } catch (const Exception&) {
        }
        // The circuit sets no limit, so the one-argument DropVerdict and the program must both
        // apply the default limit.
        if (percent && DropVerdict(*percent) == TDropVerdict::Accepted) {
          expected = size.size;
          break;
        }
      }
      ASSERT_EQ(result.smallestSize[i], expected)
          << lamp.name << " c=" << factor << " L=" << length << " P=" << load << " result " << i;
    }
  }
}

// The window's input for a luminaire and a size of the tables, with no length and no load.
TDropInput TableInput(std::size_t luminaire, std::size_t size) {
  // L and P are left at 0; each caller sets the ones it needs.
  const TLuminaireType& lamp = LuminaireTypes[luminaire];
  const TConductorSize& conductor = ConductorSizes[size];
  return {.c = ReadSingle(lamp.powerFactor, "."),
          .K = ReadSingle(lamp.lossCoefficient, "."),
          .cuR = ReadSingle(conductor.cuR, "."),
          .cuX = ReadSingle(conductor.cuX, "."),
          .alR = ReadSingle(conductor.alR, "."),
          .alX = ReadSingle(conductor.alX, "."),
          .L = 0,
          .P = 0};
}

// Whether one result, computed alone as the window computes it, stays below the limit.
bool BelowAt(TDropInput in, TDropCase which, std::int32_t length, float limit) {
  // The window's own calculation for one length. A throw or no value counts as not below, so a
  // failing length cannot belong to a run.
  in.L = length;
  try {
    const std::optional<float> percent = CalcDropCase(in, which);
    // Strictly below: a drop equal to the limit is high, as TheLimitOfTheRunAndOfEachRow shows.
    return percent && *percent < limit;
  } catch (const Exception&) {
    return false;
  }
}

// The longest run by its definition: below the limit at the run and at every length under it
// (tried one by one where the run is short, which shows the drop moving one way only), and not
// below it a metre further; for random circuits, power factors, loads of both signs and limits.
TEST(ScheduleRows, TheLongestRunIsTheLastLengthBelowTheLimit) {
  const TCircuitCalculator calculator(".");
  // A fixed seed, so a failing case comes back on the next run.
  std::mt19937 random(11);
  const char* const factors[] = {"", "1", "0.9", "0.5", "0.01"};
  // An empty limit takes DropLimitPercent. 0 is left out, since no length is below it and the
  // check at L = 0 below relies on that.
  const char* const limits[] = {"", "5", "3", "2.5", "0.1", "40"};
  for (int n = 0; n < 2000; ++n) {
    const std::size_t lamp = random() % LuminaireTypes.size();
    const std::size_t size = random() % ConductorSizes.size();
    const std::string load = std::to_string(static_cast<std::int32_t>(random()) >> (random() % 31));
    const std::string factor = factors[random() % std::size(factors)];
    const std::string limit = limits[random() % std::size(limits)];
    TCircuit circuit;
    circuit.luminaire = LuminaireTypes[lamp].name;
    circuit.crossSection = ConductorSizes[size].size;
    circuit.fields.powerFactor = factor;
    // The row's length is fixed at 1. The longest run is the same whatever the length, as the
    // negative-length case of the first test shows.
    circuit.fields.length = "1";
    circuit.fields.load = load;
    circuit.limit = limit;
    TCircuitResult result;
    calculator.Compute(circuit, result);
    // The same circuit as the window sees it, with the row's load and factor; L stays 0 until
    // BelowAt sets it.
    TDropInput in = TableInput(lamp, size);
    in.P = std::stoi(load);
    if (!factor.empty()) in.c = ReadSingle(factor, ".");
    const float limitValue = limit.empty() ? DropLimitPercent : ReadLimit(limit, ".");
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      SCOPED_TRACE(std::string(circuit.luminaire) + " " + std::string(circuit.crossSection) +
                   " c=" + factor + " P=" + load + " limit " + limit + ", result " +
                   std::to_string(i) + ": " + result.longestRun[i]);
      // With L at 0 a case gives a value unless its tables have none, so no value must show as
      // NoDataText.
      if (!CalcDropCase(in, DropCases[i])) {
        ASSERT_EQ(result.longestRun[i], NoDataText);
        continue;
      }
      ASSERT_NE(result.longestRun[i], NoSizeText) << "L = 0 gives 0 %, below every limit here";
      // The run is read as whole metres from the result's text.
      const long long metres = std::stoll(result.longestRun[i]);
      ASSERT_TRUE(metres >= 0 && metres <= INT32_MAX);
      const auto run = static_cast<std::int32_t>(metres);
      ASSERT_TRUE(BelowAt(in, DropCases[i], run, limitValue));
      // At INT32_MAX there is no next metre to try.
      if (run < INT32_MAX) {
        ASSERT_FALSE(BelowAt(in, DropCases[i], run + 1, limitValue));
      }
      // For a run of 120 m this tries 0 to 119. Runs over 500 m are checked only at the run and
      // one metre past it.
      for (std::int32_t length = 0; run <= 500 && length < run; ++length) {
        ASSERT_TRUE(BelowAt(in, DropCases[i], length, limitValue)) << "L = " << length;
      }
    }
  }
}

TEST(ScheduleRows, TheWindowsWorkedExamplesGiveTheWindowsDigits) {
  // Each worked example runs once with '.' and once with ',' as the decimal symbol, set by option,
  // not by the locale.
  for (const std::string symbol : {".", ","}) {
    std::string csv = "luminaire,cross_section,length_m,load_w\n";
    for (const auto& example : window_cases::WorkedExamples) {
      // The size goes in quotes, since with ',' as the symbol 2,5 would otherwise split into two
      // fields.
      csv += std::string(LuminaireTypes[example.luminaire].name) + ",\"" +
             WithDecimalSymbol(ConductorSizes[example.conductor].size, symbol) + "\"," +
             std::string(example.length) + "," + std::string(example.load) + "\n";
    }
    const TRun run = RunCommand({"--decimal-symbol", symbol, "-"}, csv);
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    // The header and one record per worked example.
    ASSERT_EQ(run.records.size(), window_cases::WorkedExamples.size() + 1);
    for (std::size_t i = 0; i < window_cases::WorkedExamples.size(); ++i) {
      const auto& example = window_cases::WorkedExamples[i];
      for (std::size_t r = 0; r < 4; ++r) {
        // Fields 0 to 3 are the four input cells, so the program's drops begin at field 4.
        EXPECT_EQ(run.records[i + 1][4 + r], WithDecimalSymbol(example.results[r], symbol))
            << example.name << ", result " << r << ", decimal symbol " << symbol;
      }
    }
  }
}

TEST(ScheduleRows, TheDecimalSymbolReadsAndWrites) {
  const std::string csv =
      "luminaire;cross_section;length_m;load_w;power_factor\n"
      "高压钠灯;2,5;100;1000;\n"
      "高压钠灯;2.5;100;1000;0,9\n"
      "高压钠灯;2,5;100;1000;0.9\n";
  // The delimiter is given and the locale's symbol is ',', so 2,5 and 0,9 read as decimals. The
  // output uses ';' and must be read back with it.
  const TRun run = RunCommand({"--delimiter", ";", "-"}, csv, ",");
  const TRecords records = ReadAll(run.out, ';');
  ASSERT_EQ(records.size(), 4u) << run.out;
  EXPECT_EQ(Joined(Added(records[1])),
            "3,49%|5,82%|0,58%|0,97%|ok|high|ok|ok|2,5|4,0|1,5|2,5|143|85|856|513|");
  // 2.5 still names the size under a comma symbol, while the power factor, a decimal field, must
  // use the comma.
  EXPECT_EQ(Joined(Added(records[2])),
            "3,43%|5,76%|0,57%|0,96%|ok|high|ok|ok|2,5|4,0|1,5|2,5|145|86|873|519|");
  // 0.9 written with a point is no number when the symbol is ','.
  EXPECT_EQ(Added(records[3]).back(), "'0.9' is not a valid floating point value.");
}

// A row's limit, or the run's: the verdicts, the smallest sizes and the longest runs all follow
// it; a result exactly at it is "high".
TEST(ScheduleRows, TheLimitOfTheRunAndOfEachRow) {
  const struct {
    const char* tag;
    std::string limit;  // the row's 允许压降 cell
    const char* added;
  } cases[] = {
      {"an empty cell takes --limit 3", "",
       "3.49%|5.82%|0.58%|0.97%|high|high|ok|ok|4.0|6.0|1.5|2.5|85|51|513|308|"},
      {"the row's own limit wins", "6",
       "3.49%|5.82%|0.58%|0.97%|ok|ok|ok|ok|1.5|2.5|1.5|2.5|171|103|1027|616|"},
      {"a limit with blanks around it", " 2.5 ",
       "3.49%|5.82%|0.58%|0.97%|high|high|ok|ok|4.0|6.0|1.5|2.5|71|42|428|256|"},
      {"a limit in a spreadsheet's percent format", "6%",
       "3.49%|5.82%|0.58%|0.97%|ok|ok|ok|ok|1.5|2.5|1.5|2.5|171|103|1027|616|"},
      {"a limit beyond the singles", "1e50", "||||||||||||||||第 @ 行: 允许压降 '1e50' 超出范围"},
      {"a limit of 0: no length is below it", "0",
       "3.49%|5.82%|0.58%|0.97%|high|high|high|high|none|none|none|none|none|none|none|none|"},
      {"a limit that is not a number: the row stays, with its error", "abc",
       "||||||||||||||||第 @ 行: 允许压降 'abc' 不是数字"},
  };
  // The 允许压降 column gives each row its limit; an empty cell falls back to --limit 3.
  std::string csv = "circuit,luminaire,cross_section,length_m,load_w,允许压降\n";
  // Each limit is quoted so blanks and the percent sign reach the program as typed.
  for (const auto& c : cases) csv += "C," + std::string(WorkedRow) + ",\"" + c.limit + "\"\n";
  const TRun run = RunCommand({"--limit", "3", "-"}, csv);
  EXPECT_EQ(run.status, ExitRowErrors);
  ASSERT_EQ(run.records.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].tag) + ": '" + cases[i].limit + "'");
    std::string added = cases[i].added;
    if (const std::size_t at = added.find('@'); at != std::string::npos) {
      added.replace(at, 1, std::to_string(i + 2));
    }
    // Column 5, the limit cell, comes back as written, blanks included.
    EXPECT_EQ(run.records[i + 1][5], cases[i].limit);
    EXPECT_EQ(Joined(Added(run.records[i + 1])), added);
  }

  // The limit set to the copper single-phase result itself, and to the next single above it.
  const TCircuitCalculator calculator(".");
  // Checks the boundary: the limit set exactly to the computed copper single-phase drop, then to
  // the next float above it. Luminaire 0 and size 1 must be 高压钠灯 at 2.5 mm², the circuit computed
  // below.
  TDropInput in = TableInput(0, 1);
  in.L = 100;
  in.P = 1000;
  const float drop = *CalcDropCase(in, TDropCase::CuSinglePhase);
  // std::nextafter toward 100 gives the smallest float greater than the drop.
  for (const float limit : {drop, std::nextafter(drop, 100.0f)}) {
    char text[32];
    // Nine significant digits are enough for any float to read back to itself, which the next
    // assertion checks.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(limit));
    const std::string limitText(text);
    SCOPED_TRACE("limit " + limitText);
    ASSERT_EQ(ReadLimit(limitText, "."), limit);
    TCircuit circuit;
    circuit.luminaire = "高压钠灯";
    circuit.crossSection = "2.5";
    circuit.fields.length = "100";
    circuit.fields.load = "1000";
    circuit.limit = limitText;
    TCircuitResult result;
    calculator.Compute(circuit, result);
    // At the limit itself the drop is not below it, so the verdict is high and 100 m is too long,
    // giving a run of 99. One float higher, 100 m is below and is the run.
    EXPECT_EQ(VerdictText(result.verdict[0]), limit == drop ? "high" : "ok");
    EXPECT_EQ(result.longestRun[0], limit == drop ? "99" : "100");
  }
}

// A column, luminaire or size written another way computes as the usual one does, and the
// output keeps the cells as they were written.
TEST(ScheduleNames, AnotherSpellingComputesAsTheUsualOne) {
  // A row with the typed power factor 0.85, which moves the results off the table's, so a header
  // whose power factor went unread would show.
  const std::string factorRow = "\n白炽灯、卤钨灯,50,100,27000,0.85\n";
  const std::string factorUsual =
      "luminaire,cross_section,length_m,load_w,power_factor" + factorRow;
  const std::string names = "luminaire,cross_section,length_m,load_w";
  const std::string header = names + "\n";
  const struct {
    const char* tag;
    std::string csv;
    std::string usual;
  } cases[] = {
      {"功率因数", "灯具类型,导线截面,线路长度,计算负荷,功率因数" + factorRow, factorUsual},
      {"cos φ", "灯具类型,导线截面,线路长度,计算负荷,cos φ" + factorRow, factorUsual},
      {"cosφ", "luminaire,cross_section,length_m,load_w,cosφ" + factorRow, factorUsual},
      {"fullwidth COS and capital Φ", "灯具类型,导线截面,线路长度,计算负荷,ＣＯＳ Φ" + factorRow,
       factorUsual},
      {"the window's 功率因素 with a symbol in brackets",
       "灯具类型,导线截面,线路长度,计算负荷,功率因素(cosφ)" + factorRow, factorUsual},
      {"headers with ideographic and no-break spaces around them",
       "\u3000灯具类型,导线截面\u00A0,\u3000线路长度\u3000,计算负荷,\u00A0功率因数" + factorRow,
       factorUsual},
      {"允许压降 with its unit", names + ",允许压降（%）\n" + std::string(WorkedRow) + ",3\n",
       names + ",limit_pct\n" + std::string(WorkedRow) + ",3\n"},
      {"一般单相插座", header + "一般单相插座,10,60,4000\n", header + "一般单项插座,10,60,4000\n"},
      {"4", header + "汞灯,4,100,1000\n", header + "汞灯,4.0,100,1000\n"},
      {"4.00", header + "汞灯,4.00,100,1000\n", header + "汞灯,4.0,100,1000\n"},
      {"4mm²", header + "汞灯,4mm²,100,1000\n", header + "汞灯,4.0,100,1000\n"},
      {"4 mm2", header + "汞灯,4 mm2,100,1000\n", header + "汞灯,4.0,100,1000\n"},
      {"6.0 MM² in capitals", header + "汞灯,6.0 MM²,100,1000\n", header + "汞灯,6.0,100,1000\n"},
      {"2.50", header + "汞灯,2.50,100,1000\n", header + "汞灯,2.5,100,1000\n"},
      {"10.0", header + "汞灯,10.0,100,1000\n", header + "汞灯,10,100,1000\n"},
      {"names with ideographic and no-break spaces around them",
       header + "\u3000高压钠灯\u3000,\u00A02.5\u00A0,100,1000\n",
       header + "高压钠灯,2.5,100,1000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + "\n" + c.csv);
    // In the names of the English header, which a Chinese one would otherwise change.
    const TRun run = RunCommand({"--names", "en", "-"}, c.csv);
    // The usual spelling's run gives the results every other spelling must reproduce.
    const TRun usual = RunCommand({"-"}, c.usual);
    ASSERT_EQ(usual.status, ExitComputed) << usual.err;
    EXPECT_EQ(run.status, ExitComputed);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.records.size(), 2u) << run.out;
    const TRecords input = ReadAll(c.csv);
    // The input's cells come back as written, including the header's spelling and sizes such as
    // 4mm².
    EXPECT_EQ(Leading(run.records[0], input[0].size()), input[0]);
    EXPECT_EQ(Leading(run.records[1], input[1].size()), input[1]);
    EXPECT_EQ(Added(run.records[1]), Added(usual.records[1]));
  }
  // typed[0], [4] and [8] are the copper single-phase drop, its verdict and its smallest size.
  const std::vector<std::string> typed = Added(RunCommand({"-"}, factorUsual).records[1]);
  EXPECT_EQ(typed[0] + "|" + typed[4] + "|" + typed[8], "5.03%|high|70")
      << "the typed power factor 0.85, not the table's 1.00";
}

TEST(ScheduleNames, ColumnsNotUsedAreNamedOnStandardError) {
  const struct {
    const char* tag;
    std::string extra;  // header names after the required ones
    std::string log;
  } cases[] = {
      {"a note", "note", "列 'note' 未用于计算，原样输出\n"},
      {"a spelling that is no column's, each named in order", "功率系数,备注\u3000",
       "列 '功率系数' 未用于计算，原样输出\n列 '备注' 未用于计算，原样输出\n"},
      {"empty names and the program's own columns are not named", ",cu_1ph, ,error", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Counts the commas in extra: two names need one comma. The row then gets extra + 1 commas, as
    // many empty cells as extra columns; for "功率系数,备注" that is ",,".
    const std::size_t extra =
        static_cast<std::size_t>(std::count(c.extra.begin(), c.extra.end(), ','));
    const TRun run =
        RunCommand({"-"}, "luminaire,cross_section,length_m,load_w," + c.extra + "\n" +
                              std::string(WorkedRow) + std::string(extra + 1, ',') + "\n");
    EXPECT_EQ(run.status, ExitComputed);
    // The log names each unknown column once, in header order, with the ideographic space trimmed.
    // Empty names and the program's own columns are not named.
    EXPECT_EQ(run.err, c.log);
  }
}

TEST(ScheduleFile, HeaderNamesAndTheFormsOfCsv) {
  const struct {
    const char* tag;
    std::string csv;
    std::vector<std::string> firstRow;  // its input fields and the first result
  } cases[] = {
      {"Chinese names, any case, blanks around",
       " 灯具类型 ,导线截面,Length_M ,\tLOAD_W\n高压钠灯,2.5,100,1000\n",
       {"高压钠灯", "2.5", "100", "1000", "3.49%"}},
      {"byte-order mark and CRLF",
       "\xEF\xBB\xBFluminaire,cross_section,length_m,load_w\r\n高压钠灯,2.5,100,1000\r\n",
       {"高压钠灯", "2.5", "100", "1000", "3.49%"}},
      {"no line break at the end",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000",
       {"高压钠灯", "2.5", "100", "1000", "3.49%"}},
      {"quoted fields with delimiters, quotes and line breaks, unknown columns echoed",
       "note,luminaire,cross_section,length_m,load_w\n"
       "\"a, \"\"b\"\"\r\nc\",高压钠灯,\"2.5\",100,1000\n",
       {"a, \"b\"\r\nc", "高压钠灯", "2.5", "100", "1000", "3.49%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand({"-"}, c.csv);
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    ASSERT_EQ(run.records.size(), 2u) << run.out;
    const std::vector<std::string>& row = run.records[1];
    // Only the input cells and the first drop are compared; the rest of the row is not checked
    // here.
    EXPECT_EQ(Leading(row, c.firstRow.size()), c.firstRow);
  }
}

TEST(ScheduleFile, TheDelimiterIsFoundFromTheHeader) {
  const struct {
    const char* tag;
    std::string csv;
    std::string localeSymbol;
    char delimiter;
    const char* firstRow;  // its input fields and the first two results
  } cases[] = {
      {"comma", "luminaire,cross_section,length_m,note,load_w\n高压钠灯,2.5,100,\"a; b\",1000\n",
       ".", ',', "高压钠灯|2.5|100|a; b|1000|3.49%|5.82%"},
      {"semicolon with a comma decimal symbol, as German Excel saves",
       "luminaire;cross_section;length_m;load_w;power_factor;note\n"
       "高压钠灯;2,5;100;1000;0,9;a, b\n",
       ",", ';', "高压钠灯|2,5|100|1000|0,9|a, b|3,43%|5,76%"},
      {"tab, with commas and semicolons in the header's other names",
       "note, a;b\tluminaire\tcross_section\tlength_m\tload_w\nx\t高压钠灯\t2.5\t100\t1000\n", ".",
       '\t', "x|高压钠灯|2.5|100|1000|3.49%|5.82%"},
      {"the one that names the most required columns",
       "luminaire,cross_section,length_m,load_w,a;luminaire\n高压钠灯,2.5,100,1000,x\n", ".", ',',
       "高压钠灯|2.5|100|1000|x|3.49%|5.82%"},
  };
  // In the last case, ';' would split the header into just two names, one of them luminaire, while
  // ',' gives all four required ones, so ',' is chosen.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + "\n" + c.csv);
    // The locale's symbol is ',' for the semicolon file, so 2,5 and 0,9 read as decimals.
    const TRun run = RunCommand({"-"}, c.csv, c.localeSymbol);
    // The output keeps the delimiter found in the header, so it is read back with that one.
    const TRecords records = ReadAll(run.out, c.delimiter);
    ASSERT_EQ(records.size(), 2u) << run.out;
    // The input's own record, read with the expected delimiter, tells how many leading fields to
    // compare.
    const std::vector<std::string> row = ReadAll(c.csv, c.delimiter)[1];
    const std::vector<std::string> added = Added(records[1]);
    EXPECT_EQ(Joined(Leading(records[1], row.size())) + "|" + added[0] + "|" + added[1],
              c.firstRow);
  }
}

TEST(ScheduleFile, EmptyRowsStaySurplusFieldsAreKeptShortRowsPadded) {
  const std::string csv =
      "circuit,luminaire,cross_section,length_m,load_w\n"
      "A,高压钠灯,2.5,100,1000\n"
      ",,,,\n"
      "\n"
      "\"\",,,,\r\n"
      "B,高压钠灯,2.5,100,1000,x,,\"y,z\"\n"
      "C,高压钠灯,2.5,100,1000,,\n"
      "D,高压钠灯,2.5\n"
      ",,,,,,\n";
  // The program's columns all empty: OutputColumns.size() fields take one separator fewer.
  const std::string none(OutputColumns.size() - 1, '|');
  const std::string results(WorkedResults);
  const std::vector<std::string> expected{
      "A|高压钠灯|2.5|100|1000|" + results,
      "|||||" + none,
      "|||||" + none,
      "|||||" + none,
      "B|高压钠灯|2.5|100|1000|" + none + "第 6 行: 本行有 8 个字段，表头有 5 个|x||y,z",
      "C|高压钠灯|2.5|100|1000|" + results + "||",
      "D|高压钠灯|2.5|||" + none + "第 8 行: 本行有 3 个字段，表头有 5 个",
      "|||||" + none + "||",
  };
  const TRun run = RunCommand({"-"}, csv);
  EXPECT_EQ(run.status, ExitRowErrors);
  // Only the two rows in error are logged, each with its line.
  EXPECT_EQ(run.err,
            "第 6 行: 本行有 8 个字段，表头有 5 个\n第 8 行: 本行有 3 个字段，表头有 5 个\n");
  ASSERT_EQ(run.records.size(), expected.size() + 1) << run.out;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Joined(run.records[i + 1]), expected[i]) << "line " << i + 2;
  }
}

TEST(ScheduleFile, AComputedScheduleComputedAgainKeepsItsColumns) {
  const TRun first =
      RunCommand({"-"}, "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n");
  std::string edited = first.out;
  // The length 100 becomes 50 in the computed output, whose header already holds the program's
  // columns.
  edited.replace(edited.find(",100,"), 5, ",50,");
  const TRun second = RunCommand({"-"}, edited);
  ASSERT_EQ(second.records.size(), 2u);
  EXPECT_EQ(second.records[0], first.records[0]) << "no column twice";
  // Half the length halves the drop, 3.49 % to 1.75 %, and it is found in column 4, so the
  // program's columns were replaced, not added again.
  EXPECT_EQ(second.records[1][4], "1.75%");
}

TEST(ScheduleFile, MalformedRowsSayWhereAndGoOn) {
  const struct {
    const char* tag;
    std::string csv;
    int status;
    std::string log;                  // on standard error
    std::vector<std::string> errors;  // the error column of each row
  } cases[] = {
      {"a header only: nothing to compute",
       "luminaire,cross_section,length_m,load_w\n",
       ExitComputed,
       "",
       {}},
      {"a quote never closed swallows the rest",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n高压钠灯,\"2.5,100,1000\n"
       "汞灯,4.0,5,5\n",
       ExitRowErrors,
       "第 3 行: 引号中的字段没有结束\n",
       {"", "第 3 行: 引号中的字段没有结束"}},
      {"text after a closing quote",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,\"2.\"5,100,1000\n",
       ExitRowErrors,
       "第 2 行: 字段的结束引号后还有文字\n",
       {"第 2 行: 字段的结束引号后还有文字"}},
      {"unknown names, a NUL shown, and the window's stops, each with its line",
       "luminaire,cross_section,length_m,load_w\n"
       "荧光灯,2.5,1,1\n高压钠灯,2.6,1,1\n高压钠灯,2.5,,1\n,2.5,1,1\n高压\0钠灯,2.5,1,1\n"s,
       ExitRowErrors,
       "第 2 行: 未知的灯具类型 '荧光灯'\n第 3 行: 未知的导线截面 '2.6'\n第 4 行: 线路长度未知！\n"
       "第 5 行: 数据不足: 灯具类型\n第 6 行: 未知的灯具类型 '高压<NUL>钠灯'\n",
       {"第 2 行: 未知的灯具类型 '荧光灯'", "第 3 行: 未知的导线截面 '2.6'", "线路长度未知！",
        "数据不足: 灯具类型", "第 6 行: 未知的灯具类型 '高压<NUL>钠灯'"}},
  };
  // The last case's literal has the s suffix so its NUL byte stays inside the string and reaches
  // the program.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand({"-"}, c.csv);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.log);
    ASSERT_EQ(run.records.size(), c.errors.size() + 1) << run.out;
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(run.records[i + 1].back(), c.errors[i]) << "row " << i + 1;
    }
  }
}

TEST(ScheduleFile, AMixedFileLosesNoRowAndKeepsItsOrder) {
  std::string csv = "circuit,luminaire,cross_section,length_m,load_w\n";
  // Six forms repeat: a computed row, a bad length, the unknown size 9, a row too short, a row too
  // long, and another computed row.
  const char* const rows[] = {"高压钠灯,2.5,100,1000", "高压钠灯,2.5,x,1000",
                              "高压钠灯,9,1,1",        "高压钠灯,2.5,1",
                              "汞灯,4.0,5,5,5",        "白炽灯、卤钨灯,1.5,50,2000"};
  for (int i = 0; i < 60; ++i) {
    csv.append("C").append(std::to_string(i)).append(",").append(rows[i % 6]) += "\n";
  }
  // A last row whose luminaire is a byte that is no UTF-8, under --encoding utf-8.
  csv += "C60,\"\xFF\",2.5,1,1\n";
  const TRun run = RunCommand({"--encoding", "utf-8", "-"}, csv);
  EXPECT_EQ(run.status, ExitRowErrors);
  // 62 records: the header and C0 to C60, none lost.
  ASSERT_EQ(run.records.size(), 62u);
  // Each circuit stays on its own record, in the file's order.
  for (int i = 0; i <= 60; ++i) {
    EXPECT_EQ(run.records[static_cast<std::size_t>(i) + 1][0],
              std::string("C").append(std::to_string(i)));
  }
  EXPECT_EQ(run.records[61][1], "\xFF") << "an invalid byte goes out as it came";
}

// CRLF line ends and a quoted note holding a comma and 㐀, so the round trip through GB18030 meets
// quotes, line ends and a less common character.
const std::string UtfSchedule =
    "回路,灯具类型,导线截面,线路长度,计算负荷,备注\r\n"
    "WL1,高压钠灯,2.5,100,1000,走廊\r\n"
    "WL2,白炽灯、卤钨灯,1.5,50,2000,\"楼梯, 㐀\"\r\n";

// A GBK (GB18030) file computes as its UTF-8 twin does and comes back in GB18030: its own cells
// byte for byte, the program's texts converted.
TEST(ScheduleEncodings, AGbkFileComesBackInGbk) {
  const std::string gbk = Gbk(UtfSchedule);
  // Guards the conversion itself: the header's first bytes must be the GB18030 ones named in the
  // message, not the UTF-8 ones.
  ASSERT_EQ(gbk.substr(0, 4), "\xBB\xD8\xC2\xB7") << "回路";
  const TRun utf8 = RunCommand({"-"}, UtfSchedule);
  const TRun run = RunCommand({"-"}, gbk);
  EXPECT_EQ(run.status, ExitComputed) << run.err;
  // The messages on standard error are the same for both files.
  EXPECT_EQ(run.err, utf8.err);
  // The whole GBK output equals the UTF-8 output converted to GB18030.
  EXPECT_EQ(run.out, Gbk(utf8.out));
  const TRecords input = ReadAll(gbk);
  ASSERT_EQ(run.records.size(), input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // The file's own cells come back byte for byte.
    EXPECT_EQ(Leading(run.records[i], input[i].size()), input[i]) << "line " << i + 1;
  }
  // The program's own text, 无数据 for WL2's aluminium at 1.5 mm², comes back converted too.
  EXPECT_EQ(Added(run.records[2])[1], "\xCE\xDE\xCA\xFD\xBE\xDD") << "无数据";
}

TEST(ScheduleEncodings, TheOutputTakesTheInputsFormUnlessTold) {
  const std::string plain =
      "luminaire,cross_section,length_m,load_w,备注\n高压钠灯,2.5,100,1000,走廊\n";
  const std::string plainOut = RunCommand({"-"}, plain).out;
  const std::string marked = std::string(ByteOrderMark) + plain;
  // Guards the cases below: standard output carries no mark by itself, so any mark there comes
  // from the input or the option.
  ASSERT_NE(plainOut.substr(0, 3), ByteOrderMark);
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {"a byte-order mark in, one out", {}, marked, std::string(ByteOrderMark) + plainOut},
      {"--output-encoding utf-8 drops it", {"--output-encoding", "utf-8"}, marked, plainOut},
      {"--output-encoding utf-8-bom adds it",
       {"--output-encoding", "utf-8-bom"},
       plain,
       std::string(ByteOrderMark) + plainOut},
      {"--output-encoding gb18030", {"--output-encoding", "gb18030"}, plain, Gbk(plainOut)},
      {"--output-encoding utf-8 on a GBK file", {"--output-encoding=utf-8"}, Gbk(plain), plainOut},
      {"--encoding gb18030 on ASCII and GBK", {"--encoding", "gb18030"}, Gbk(plain), Gbk(plainOut)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // --output-encoding takes its value after '=' or as the next argument, and it wins over the
    // input's form.
    const TRun run = RunCommand(Plus(c.args, {"-"}), c.input);
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Text not valid in the chosen encoding is an error on its line; no row is lost.
TEST(ScheduleEncodings, InvalidTextIsTheErrorOfItsRow) {
  const std::string header = "circuit,luminaire,cross_section,length_m,load_w,note\n";
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string csv;
    std::vector<std::string> errors;  // of each row
  } cases[] = {
      {"--encoding utf-8 on a GBK file, after a quoted line break",
       {"--encoding", "utf-8"},
       header + Gbk("C1,高压钠灯,2.5,100,1000,\"a\nb\"\nC2,,2.5,1,1,\nC3,汞灯,2.5,1,1,\n"),
       {"第 2 行: 不是有效的 UTF-8 文本", "数据不足: 灯具类型", "第 5 行: 不是有效的 UTF-8 文本"}},
      {"a GBK file with bytes that begin no character",
       {},
       header + Gbk("C1,高压钠灯,2.5,100,1000,走廊\n") +
           "C2,\x81\x20,2.5,1,1,\nC3,\xFF,2.5,1,1,\n" + Gbk("C4,汞灯,2.5,100,1000,\"\"\n"),
       {"", Gbk("第 3 行: 不是有效的 GB18030 文本"), Gbk("第 4 行: 不是有效的 GB18030 文本"), ""}},
      {"a UTF-8 file with one stray byte: that row's error, not every row's",
       {},
       header + "C1,高压钠灯,2.5,100,1000,走廊\nC2,汞灯,2.5,1,1,\xFF\nC3,汞灯,2.5,100,1000,楼梯\n",
       {"", "第 3 行: 不是有效的 UTF-8 文本", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand(Plus(c.args, {"-"}), c.csv);
    EXPECT_EQ(run.status, ExitRowErrors);
    ASSERT_EQ(run.records.size(), c.errors.size() + 1) << run.out;
    // The input read as records, to check that each row's cells come back as they came.
    const TRecords input = ReadAll(c.csv);
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      const std::vector<std::string> added = Added(run.records[i + 1]);
      EXPECT_EQ(Leading(run.records[i + 1], input[i + 1].size()), input[i + 1])
          << "row " << i + 1 << "'s bytes as they came";
      EXPECT_EQ(added.back(), c.errors[i]);
      // A row in error has no first drop, and a row without an error has one.
      EXPECT_EQ(added[0].empty(), !c.errors[i].empty()) << "row " << i + 1;
    }
  }
}

// The encoding is told from the first text that is not ASCII, however far into the file, and a
// long UTF-8 file is UTF-8 wherever its characters fall against the bytes looked at.
TEST(ScheduleEncodings, TheEncodingIsFoundInLongFiles) {
  std::string emptyRows;
  // 14,000 rows of ",,,,\n", 70,000 bytes before the first text that is not ASCII.
  for (int i = 0; i < 14000; ++i) emptyRows += ",,,,\n";
  const std::string header = "luminaire,cross_section,length_m,load_w\n";
  struct TCase {
    std::string tag;
    std::string csv;
    std::string log;
  };
  std::vector<TCase> cases{
      {"GBK after 70 KB of empty rows", header + emptyRows + Gbk(std::string(WorkedRow) + "\n"),
       ""},
      {"UTF-8 after 70 KB of empty rows", header + emptyRows + std::string(WorkedRow) + "\n", ""},
  };
  std::string note;
  for (int i = 0; i < 50; ++i) note += "走廊";
  // Each row's Chinese characters take three bytes in UTF-8. Padding by 0, 1 or 2 letters shifts
  // them through every offset against any fixed cut in the file.
  for (std::size_t pad = 0; pad < 3; ++pad) {
    std::string csv = "circuit,luminaire,cross_section,length_m,load_w,note\n";
    for (int i = 0; i < 250; ++i) {
      // 250 rows, each with a note of 100 characters (300 bytes), some 80 KB in all.
      csv += std::string(pad, 'x') + "," + std::string(WorkedRow) + "," + note + "\n";
    }
    cases.push_back({"80 KB of UTF-8 rows, " + std::to_string(pad) + " letters before each", csv,
                     "列 'note' 未用于计算，原样输出\n"});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand({"-"}, c.csv);
    EXPECT_EQ(run.status, ExitComputed);
    // The log must be the note's message alone, at least in its first 200 bytes; a wrong encoding
    // would add row errors after it.
    EXPECT_EQ(run.err.substr(0, 200), c.log);
    const std::vector<std::string> last = ReadAll(c.csv).back();
    ASSERT_GT(run.records.back().size(), last.size());
    EXPECT_EQ(Leading(run.records.back(), last.size()), last);
    // The last row, far past the first bytes, must still compute as the worked example does.
    EXPECT_EQ(Added(run.records.back())[0], "3.49%");
  }
}

TEST(ScheduleProgram, OptionsAndTheirExitStatus) {
  // --load=1000 tries the '=' form beside values given separately.
  const std::vector<std::string> worked{"--luminaire", "高压钠灯", "--cross-section", "2.5",
                                        "--length",    "100",      "--load=1000"};
  const struct {
    const char* tag;
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output for 0, standard error otherwise
  } cases[] = {
      {"help", {"--help"}, ExitComputed, "用法: voltage-drop-schedule"},
      {"version", {"--version"}, ExitComputed, "voltage-drop-schedule "},
      {"no input", {}, ExitUnusable, "没有输入文件"},
      {"two inputs", {"a.csv", "b.csv"}, ExitUnusable, "输入文件多于一个"},
      {"an unknown option", {"--colour", "-"}, ExitUnusable, "未知的选项 --colour"},
      {"an option without its value", {"-", "-o"}, ExitUnusable, "选项 -o 需要一个值"},
      {"a delimiter of two characters", {"--delimiter", ";;", "-"}, ExitUnusable, "--delimiter"},
      {"a quote as delimiter", {"--delimiter=\"", "-"}, ExitUnusable, "--delimiter"},
      {"a byte beyond ASCII as delimiter", {"--delimiter=\xA7", "-"}, ExitUnusable, "--delimiter"},
      {"a digit as decimal symbol",
       {"--decimal-symbol", "5", "-"},
       ExitUnusable,
       "--decimal-symbol"},
      {"two characters as decimal symbol",
       {"--decimal-symbol", ",.", "-"},
       ExitUnusable,
       "--decimal-symbol"},
      {"an unknown encoding", {"--encoding", "latin1", "-"}, ExitUnusable, "'latin1'"},
      {"an unknown output encoding",
       {"--output-encoding", "utf-16", "-"},
       ExitUnusable,
       "'utf-16'"},
      {"a limit that is not a number",
       {"--limit", "五", "-"},
       ExitUnusable,
       "--limit 需要一个数字（百分数），而不是 '五'"},
      {"a file that is not there", {"/nonexistent/schedule.csv"}, ExitUnusable, "无法读取"},
      {"an empty input", {"-"}, ExitUnusable, "输入是空的，没有表头"},
      {"one circuit and a file", {"--luminaire", "汞灯", "-"}, ExitUnusable, "不能两者都有"},
      {"one circuit", worked, ExitComputed,
       "3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,143,85,856,513,\r\n"},
      {"one circuit with an override", Plus(worked, {"--power-factor", "0.9"}), ExitComputed,
       "3.43%,5.76%,0.57%,0.96%,ok,high,ok,ok,2.5,4.0,1.5,2.5,145,86,873,519,\r\n"},
      {"one circuit with a limit", Plus(worked, {"--limit", "3"}), ExitComputed,
       "3.49%,5.82%,0.58%,0.97%,high,high,ok,ok,4.0,6.0,1.5,2.5,85,51,513,308,\r\n"},
      {"one circuit with a comma limit", Plus(worked, {"--limit=2,5", "--decimal-symbol", ","}),
       ExitComputed, "high,high,ok,ok,\"4,0\",\"6,0\",\"1,5\",\"2,5\",71,42,428,256,\r\n"},
      {"one circuit with a limit that is not a number", Plus(worked, {"--limit", "x"}),
       ExitUnusable, "--limit"},
      {"one circuit without its load",
       {"--luminaire", "高压钠灯", "--cross-section", "2.5", "--length", "100"},
       ExitRowErrors,
       "计算负荷未知！"},
      {"a table without its load",
       {"--table", "--luminaire", "高压钠灯"},
       ExitUnusable,
       "--table 需要 --luminaire 和 --load"},
      {"a table of one length",
       {"--table", "--luminaire", "汞灯", "--load", "1", "--length", "5"},
       ExitUnusable,
       "--length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // No input text: cases that read standard input find it empty, which is how "an empty input"
    // fails.
    const TRun run = RunCommand(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& said = c.status == ExitComputed ? run.out : run.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }

  const std::string help = RunCommand({"--help"}).out;
  // 一般单相插座 is the other spelling the names test accepts for 一般单项插座, and --help must list it too.
  std::vector<std::string> listed{"一般单相插座", "utf-8",   "utf-8-bom", "gb18030",
                                  "GBK",          "--limit", "--table",   "high"};
  for (const TLuminaireType& row : LuminaireTypes) listed.emplace_back(row.name);
  // Each size is looked for with a blank before it.
  for (const TConductorSize& row : ConductorSizes) listed.push_back(" " + std::string(row.size));
  for (const std::string& word : listed) {
    EXPECT_NE(help.find(word), std::string::npos) << "--help lists " << word;
  }
}

// The table of runs: a row for each cross-section, its four runs those of the one-circuit mode
// with the same inputs.
TEST(ScheduleProgram, TheTableOfRunsHasARowForEachSize) {
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string symbol;
    const char* row25;  // the 2.5 mm² row
  } cases[] = {
      {"the worked example's luminaire and load",
       {"--luminaire", "高压钠灯", "--load", "1000"},
       ".",
       "2.5|143|85|856|513"},
      {"a limit and a power factor, in a comma locale",
       {"--luminaire", "高压钠灯", "--load", "1000", "--limit", "3", "--power-factor", "0,9"},
       ",",
       "2,5|87|52|523|311"},
      {"power factor 0",
       {"--luminaire", "汞灯", "--load", "1000", "--power-factor", "0"},
       ".",
       "2.5|none|none|none|none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // --table with empty standard input; the locale's symbol is set for the comma case.
    const TRun table = RunCommand(Plus(c.args, {"--table"}), "", c.symbol);
    EXPECT_EQ(table.status, ExitComputed) << table.err;
    // A header and one row per size of the tables.
    ASSERT_EQ(table.records.size(), ConductorSizes.size() + 1) << table.out;
    EXPECT_EQ(Joined(table.records[0]),
              "cross_section|cu_max_length_1ph|al_max_length_1ph|cu_max_length_3ph|"
              "al_max_length_3ph");
    EXPECT_EQ(Joined(table.records[2]), c.row25);
    // Row 1 is the first size, 1.5 mm², whose aluminium single-phase run has no data.
    EXPECT_EQ(table.records[1][2], NoDataText) << "no aluminium of 1.5 mm²";
    for (std::size_t k = 0; k < ConductorSizes.size(); ++k) {
      const std::string size = WithDecimalSymbol(ConductorSizes[k].size, c.symbol);
      // Each table row must match the one-circuit mode at that size: the size, then added fields
      // 12 to 15 (the four longest runs), without the error at the end. The length 1 only
      // completes the circuit.
      const std::vector<std::string> added =
          Added(RunCommand(Plus(c.args, {"--cross-section", size, "--length", "1"}), "", c.symbol)
                    .records.back());
      EXPECT_EQ(Joined(table.records[k + 1]),
                size + "|" + Joined(std::vector<std::string>(added.begin() + 12, added.end() - 1)));
    }
  }
}

class ScheduleFiles : public TScratchFolder {};

TEST_F(ScheduleFiles, TheOutputIsReplacedWholeOnlyAtTheEnd) {
  const std::string input =
      Write("回路表.csv", "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n");
  const std::string output = Write("结果.csv", "the old results");
  // The output already holds other text and must be replaced whole.
  const TRun run = RunCommand({input, "-o", output});
  EXPECT_EQ(run.status, ExitComputed) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(Contents("结果.csv").find("3.49%"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "结果.csv"})) << "nothing left behind";
}

// A UTF-8 file written with -o starts with a byte-order mark, which Chinese Excel needs to read
// it as UTF-8; a GBK file does not, and --output-encoding has the last word.
TEST_F(ScheduleFiles, AnOutputFileTakesAMarkUnlessItIsGbk) {
  const std::string plain = std::string(UtfSchedule);
  // Standard output gives the bytes without a mark. Each file written must be those bytes with a
  // mark added, left without one, or converted to GB18030.
  const std::string out = RunCommand({"-"}, plain).out;
  const struct {
    const char* tag;
    std::string input;
    std::vector<std::string> args;
    std::string written;
  } cases[] = {
      {"UTF-8", plain, {}, std::string(ByteOrderMark) + out},
      {"UTF-8 with its mark",
       std::string(ByteOrderMark) + plain,
       {},
       std::string(ByteOrderMark) + out},
      {"GBK", Gbk(plain), {}, Gbk(out)},
      {"UTF-8 told to stay without a mark", plain, {"--output-encoding", "utf-8"}, out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run =
        RunCommand(Plus(c.args, {Write("in.csv", c.input), "-o", Utf8Path(folder_ / "out.csv")}));
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    EXPECT_EQ(Contents("out.csv"), c.written);
  }
}

// Input that is no schedule: exit status 2 and one message, nothing on standard output, and an
// existing output file left byte for byte.
TEST_F(ScheduleFiles, InputThatIsNoScheduleWritesNothing) {
  // A UTF-16 header with its mark, as 16-bit units laid out in the host's byte order.
  const std::u16string utf16 = u"\uFEFFluminaire\tcross_section\tlength_m\tload_w\r\n";
  const std::string missingAll =
      "表头缺少列 luminaire（灯具类型）、cross_section（导线截面）、length_m（线路长度）、"
      "load_w（计算负荷）";
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {"an empty file", {}, "", "输入是空的，没有表头"},
      {"a byte-order mark alone", {}, std::string(ByteOrderMark), "输入是空的，没有表头"},
      {"blank lines alone", {}, "\n,,,\r\n\n", "输入只有空行，没有表头"},
      {"a UTF-16 file, as Excel saves Unicode text",
       {},
       std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2),
       "输入是 UTF-16 文本（Excel 的“Unicode 文本”）："
       "请另存为“CSV UTF-8（逗号分隔）”或“CSV（逗号分隔）”"},
      {"binary junk",
       {},
       "\x7F"
       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0"s,
       "输入不是文本：第 1 行含有 NUL 字节"},
      {"two required columns missing, both listed",
       {},
       "luminaire,length_m\n汞灯,5\n",
       "第 1 行: 表头缺少列 cross_section（导线截面）、load_w（计算负荷）"},
      {"no record names every column: the closest one is named, below a title",
       {},
       "配电回路表,,,\n灯具类型,导线截面,线路长度\n高压钠灯,2.5,100\n",
       "第 2 行: 表头缺少列 load_w（计算负荷）"},
      {"a header below the first 20 records is not looked for",
       {},
       [] {
         std::string notes;
         for (int i = 0; i < 20; ++i) notes += "说明\n";
         return notes + "灯具类型,导线截面,线路长度,计算负荷\n高压钠灯,2.5,100,1000\n";
       }(),
       "第 1 行: " + missingAll + "（试过分隔符 ','、';' 和制表符）"},
      {"the header row given names too few",
       {"--header-row", "1"},
       "配电回路表,,,\n灯具类型,导线截面,线路长度,计算负荷\n高压钠灯,2.5,100,1000\n",
       "第 1 行: " + missingAll + "（试过分隔符 ','、';' 和制表符）"},
      {"a column named twice, in English and in Chinese",
       {},
       "luminaire,cross_section,length_m,load_w,线路长度\n高压钠灯,2.5,100,1000,5\n",
       "第 1 行: 列 length_m 出现了两次"},
      {"all that is wrong in one message",
       {},
       "luminaire,灯具类型,length_m\n",
       "第 1 行: 表头缺少列 cross_section（导线截面）、load_w（计算负荷）；列 luminaire "
       "出现了两次"},
      {"no delimiter names a required column",
       {},
       "luminaire|cross_section|length_m|load_w\n",
       "第 1 行: " + missingAll + "（试过分隔符 ','、';' 和制表符）"},
      {"the delimiter given names none",
       {"--delimiter", "\t"},
       "luminaire;cross_section;length_m;load_w\n",
       "第 1 行: " + missingAll + "（试过分隔符 制表符）"},
      {"a GBK header read as UTF-8",
       {"--encoding", "utf-8"},
       Gbk("灯具类型,导线截面,线路长度,计算负荷\n高压钠灯,2.5,100,1000\n"),
       "第 1 行: 不是有效的 UTF-8 文本；" + missingAll + "（试过分隔符 ','、';' 和制表符）"},
  };
  // The old output holds a mark and CRLF, so its exact bytes show whether it was touched.
  const std::string old = "\xEF\xBB\xBFthe old results\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Each case runs twice: from standard input with no output file, then from a file with -o onto
    // an existing output.
    const TRun piped = RunCommand(Plus(c.args, {"-"}), c.input);
    EXPECT_EQ(piped.status, ExitUnusable);
    EXPECT_EQ(piped.out, "");
    // Exactly one line: the program's name, then the message.
    EXPECT_EQ(piped.err, "voltage-drop-schedule: " + c.message + "\n");

    const std::string output = Write("结果.csv", old);
    const TRun written = RunCommand(Plus(c.args, {Write("回路表.csv", c.input), "-o", output}));
    EXPECT_EQ(written.status, ExitUnusable);
    // The message is the same whether the input came from a file or from standard input.
    EXPECT_EQ(written.err, piped.err);
    EXPECT_EQ(Contents("结果.csv"), old);
    // No other file, such as a half-written output, is left in the folder.
    EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "结果.csv"}));
  }
}

TEST_F(ScheduleFiles, ReadingAndWritingOneFileIsRefused) {
  const std::string text = "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n";
  const std::string input = Write("schedule.csv", text);
  // The same file by its own path and through '.', each to be recognised as the input.
  std::vector<std::string> outputs{input, Utf8Path(folder_ / "." / "schedule.csv")};
  // Node's file system in WebAssembly makes no hard links.
  std::error_code noLink;
  std::filesystem::create_hard_link(folder_ / "schedule.csv", folder_ / "link.csv", noLink);
  // A hard link gives the input a third name, tried only where the link could be made.
  if (!noLink) outputs.push_back(Utf8Path(folder_ / "link.csv"));
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    const TRun run = RunCommand({input, "-o", output});
    EXPECT_EQ(run.status, ExitUnusable);
    EXPECT_NE(run.err.find("就是输入文件"), std::string::npos) << run.err;
    // The input is left as it was.
    EXPECT_EQ(Contents("schedule.csv"), text);
  }
}

// An option's value comes after it, after '=', or for -o right after the letter; a flag takes
// none, a value is taken whatever it looks like, and after -- an argument is a file's name.
TEST_F(ScheduleFiles, AnOptionsValueComesInEachOfItsForms) {
  const std::string input =
      Write("回路表.csv", "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n");
  const std::string output = Utf8Path(Path("结果.csv"));
  // The results on standard output with --limit 3 are what each form must write to the file, after
  // its byte-order mark.
  const std::string results = RunCommand({input, "--limit", "3"}).out;
  // Guards that --limit 3 took effect: WL1's 3.49 % copper drop is then high.
  ASSERT_NE(results.find("3.49%,5.82%,0.58%,0.97%,high,high,ok,ok,"), std::string::npos) << results;
  const struct {
    const char* tag;
    std::vector<std::string> args;
  } forms[] = {
      {"after each", {"-o", output, "--limit", "3"}},
      {"after '='", {"--output=" + output, "--limit=3"}},
      {"right after the letter", {"-o" + output, "--limit", "3"}},
      {"the long name", {"--output", output, "--limit", "3"}},
  };
  for (const auto& c : forms) {
    SCOPED_TRACE(c.tag);
    // Removed first, so a file left by an earlier form cannot pass for this one's.
    std::filesystem::remove(Path("结果.csv"));
    const TRun run = RunCommand(Plus({input}, c.args));
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    EXPECT_EQ(Contents("结果.csv"), std::string(ByteOrderMark) + results);
  }

  // A flag given a value, even an empty one, is an unknown option by its whole name. After --,
  // even --help is a file's name that cannot be read. --help given as --sheet's value is taken as
  // that value, and the CSV run computes.
  const struct {
    const char* tag;
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output for 0, standard error otherwise
  } cases[] = {
      {"a flag given a value", {input, "--table=1"}, ExitUnusable, ": 未知的选项 --table\n"},
      {"a flag's name with a value", {input, "--help="}, ExitUnusable, ": 未知的选项 --help\n"},
      {"an unknown letter", {input, "-x"}, ExitUnusable, ": 未知的选项 -x\n"},
      {"a letter with more after it", {input, "-xo"}, ExitUnusable, ": 未知的选项 -xo\n"},
      {"an option's name after --", {"--", "--help"}, ExitUnusable, ": 无法读取 --help: "},
      {"a value like an option", {input, "--sheet", "--help"}, ExitComputed, "3.49%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& said = c.status == ExitComputed ? run.out : run.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

TEST(CsvReader, RecordsWithTheirLinesAndProblems) {
  std::istringstream in("a,\"b\nc\",d\r\n\"e\"\"\",\r\n\rf");
  TCsvReader reader(in, ',');
  TCsvRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.fields, (std::vector<std::string>{"a", "b\nc", "d"}));
  // line is where the record starts, not where it ends.
  EXPECT_EQ(record.line, 1);
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.fields, (std::vector<std::string>{"e\"", ""}));
  EXPECT_EQ(record.line, 3);
  ASSERT_TRUE(reader.Next(record));
  EXPECT_TRUE(record.IsBlank()) << "a lone CR ends a line too";
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.fields, (std::vector<std::string>{"f"}));
  EXPECT_EQ(record.line, 5);
  EXPECT_FALSE(reader.Next(record));
}

TEST(CsvReader, AnOverlongRowIsCutAndTheNextOneRead) {
  // Ten bytes past the largest record in the first case and ten fields past the most fields in the
  // second, so each overflows.
  const std::size_t beyond = MaxRecordBytes + 10;
  const struct {
    const char* tag;
    std::string text;
  } cases[] = {
      {"one long quoted field", "\"" + std::string(beyond, 'x') + "\nx\",1\nnext,2\n"},
      {"a great many empty fields", std::string(MaxRecordFields + 10, ',') + "\n\nnext,2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    std::istringstream in(c.text);
    TCsvReader reader(in, ',');
    TCsvRecord record;
    // The first record is cut: it is flagged with a problem and holds no more than the limits
    // allow.
    ASSERT_TRUE(reader.Next(record));
    EXPECT_NE(record.problem, TCsvProblem::None);
    EXPECT_LE(record.fields.size(), MaxRecordFields);
    EXPECT_LE(record.fields[0].size(), MaxRecordBytes);
    ASSERT_TRUE(reader.Next(record));
    if (record.IsBlank()) {
      ASSERT_TRUE(reader.Next(record));
    }
    EXPECT_EQ(record.fields, (std::vector<std::string>{"next", "2"}));
    EXPECT_EQ(record.line, 3);
  }
}

// A schedule as an office fills it in: a title above the header, the header's own language, the
// row's own case.
TEST(ScheduleHeader, TheHeaderIsTheFirstRecordThatNamesEveryRequiredColumn) {
  const std::string header = "灯具类型,导线截面,线路长度,计算负荷\n";
  const std::string row = std::string(WorkedRow) + "\n";
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string csv;
    std::size_t headerAt;
    char delimiter = ',';
  } cases[] = {
      {"a title merged across the columns, as Excel saves it",
       {},
       "XX工程照明配电回路表,,,\n" + header + row,
       1},
      {"a title, a blank line and a shorter note", {}, "XX工程\n\n说明,见图\n" + header + row, 3},
      {"a title of two lines in quotes, and semicolons",
       {},
       "\"XX工程\n照明\";;;\n灯具类型;导线截面;线路长度;计算负荷\n高压钠灯;2,5;100;1000\n",
       1,
       ';'},
      {"the header's row given, though the one above names every column too",
       {"--header-row", "2"},
       header + header + row,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + "\n" + c.csv);
    // The semicolon case sets the locale's symbol to ',', so 2,5 reads as a decimal.
    const TRun run = RunCommand(Plus(c.args, {"-"}), c.csv, c.delimiter == ';' ? "," : ".");
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    const TRecords records = ReadAll(run.out, c.delimiter);
    const TRecords input = ReadAll(c.csv, c.delimiter);
    // Every record comes back, the ones above the header included.
    ASSERT_EQ(records.size(), input.size()) << run.out;
    // The width is the header's fields plus the program's columns.
    const std::size_t width = input[c.headerAt].size() + OutputColumns.size();
    // Records above the header keep their cells and are padded with empty ones to the width (or
    // keep their own length if longer), with no result in the padding.
    for (std::size_t k = 0; k < c.headerAt; ++k) {
      EXPECT_EQ(Leading(records[k], input[k].size()), input[k]) << "record " << k + 1;
      EXPECT_EQ(records[k].size(), std::max(width, input[k].size())) << "record " << k + 1;
      EXPECT_TRUE(
          NoText({records[k].begin() + static_cast<long>(input[k].size()), records[k].end()}))
          << "no results for record " << k + 1;
    }
    // The header has four columns, so field 4 is the first added name, in Chinese like the header.
    EXPECT_EQ(records[c.headerAt][4], "铜芯单相压降");
    // The row below the header computes, with the decimal symbol that goes with its delimiter.
    EXPECT_EQ(records[c.headerAt + 1][4], c.delimiter == ';' ? "3,49%" : "3.49%");
  }
}

TEST(ScheduleNames, TheResultsSpeakTheHeadersLanguage) {
  const std::string row = std::string(WorkedRow) + "\n";
  const std::string chinese = "灯具类型,导线截面,线路长度,计算负荷\n" + row;
  const std::string english = "luminaire,cross_section,length_m,load_w\n" + row;
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string csv;
    std::string names;     // the first drop's, its verdict's and the error's
    std::string verdicts;  // the four
  } cases[] = {
      {"a Chinese header", {}, chinese, "铜芯单相压降|铜芯单相判定|错误", "合格|超限|合格|合格"},
      {"an English header", {}, english, "cu_1ph|cu_1ph_verdict|error", "ok|high|ok|ok"},
      {"one Chinese name among English ones",
       {},
       "luminaire,cross_section,length_m,计算负荷\n" + row,
       "cu_1ph|cu_1ph_verdict|error",
       "ok|high|ok|ok"},
      {"--names zh",
       {"--names", "zh"},
       english,
       "铜芯单相压降|铜芯单相判定|错误",
       "合格|超限|合格|合格"},
      {"--names en", {"--names", "en"}, chinese, "cu_1ph|cu_1ph_verdict|error", "ok|high|ok|ok"},
  };
  // One Chinese name among English ones leaves the program's names and verdicts in English.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand(Plus(c.args, {"-"}), c.csv);
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    ASSERT_EQ(run.records.size(), 2u) << run.out;
    const std::vector<std::string> names = Added(run.records[0]);
    // Fields 0 and 4 and the last of the added names: the first drop, its verdict, and the error.
    EXPECT_EQ(names[0] + "|" + names[4] + "|" + names.back(), c.names);
    const std::vector<std::string> added = Added(run.records[1]);
    // Added fields 4 to 7 are the four verdicts.
    EXPECT_EQ(Joined({added.begin() + 4, added.begin() + 8}), c.verdicts);
  }
  // A schedule computed before in Chinese keeps its columns when computed again.
  const TRun again = RunCommand({"-"}, RunCommand({"-"}, chinese).out);
  // Four input columns plus the program's, each once: its Chinese column names are recognised when
  // read back.
  EXPECT_EQ(again.records[0].size(), 4 + OutputColumns.size());
}

TEST(ScheduleOwnCase, TheRowsOwnCaseComesFirstAndCountsOverTheLimit) {
  const struct {
    const char* conductor;
    const char* phases;
    std::string own;    // the four cells of the row's own case
    std::string error;  // the row's, with its line
  } cases[] = {
      {"cu", "1", "3.49%|ok|2.5|143", ""},
      {"铝芯", "单相", "5.82%|high|4.0|85", ""},
      {"Cu", "3φ", "0.58%|ok|1.5|856", ""},
      {"铝", "三相", "0.97%|ok|2.5|513", ""},
      {"", "", "|||", ""},
      {"铁", "1", "|||", "第 @ 行: 导线材质 '铁' 不是铜芯（cu）或铝芯（al）"},
      {"al", "2", "|||", "第 @ 行: 相数 '2' 不是单相（1）或三相（3）"},
  };
  // conductor and phases give each row its own case: cu, 铝芯, Cu and 铝 as materials; 1, 单相, 3φ and
  // 三相 as phases.
  std::string csv = "luminaire,cross_section,length_m,load_w,conductor,phases\n";
  for (const auto& c : cases) {
    csv.append(WorkedRow).append(",").append(c.conductor).append(",").append(c.phases) += "\n";
  }
  std::istringstream in(csv);
  std::ostringstream out;
  std::ostringstream log;
  // RunSchedule is called directly for its summary.
  const TScheduleSummary summary = RunSchedule(in, out, log, {});
  const TRecords records = ReadAll(out.str());
  ASSERT_EQ(records.size(), std::size(cases) + 1);
  // The own case's four columns, fields 6 to 9, follow the six input columns, ahead of the
  // program's others.
  EXPECT_EQ(Joined({records[0].begin() + 6, records[0].begin() + 10}),
            "case_drop|case_verdict|case_min_size|case_max_length");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].conductor) + " " + cases[i].phases);
    std::string error = cases[i].error;
    if (const std::size_t at = error.find('@'); at != std::string::npos) {
      error.replace(at, 1, std::to_string(i + 2));
    }
    const std::vector<std::string>& record = records[i + 1];
    // Drop, verdict, smallest size and longest run of the own case. A row with no case, or one in
    // error, leaves all four empty.
    EXPECT_EQ(Joined({record.begin() + 6, record.begin() + 10}), cases[i].own);
    EXPECT_EQ(record.back(), error);
  }
  // Over the limit: aluminium single-phase in its own case, and the row of no case in any.
  EXPECT_EQ(summary.overLimit, 2);
  // The rows with 铁 and 2 are the two errors, and both are among the first errors kept.
  EXPECT_EQ(summary.rowsWithErrors, 2);
  EXPECT_EQ(summary.firstErrors.size(), 2u);

  // Given alone, 导线材质 cannot fix the case: it is logged as unused, and the row gets no own-case
  // columns.
  const TRun half = RunCommand({"-"}, "luminaire,cross_section,length_m,load_w,导线材质\n" +
                                          std::string(WorkedRow) + ",cu\n");
  EXPECT_EQ(half.err,
            "列 '导线材质' 要与列 phases（相数） 同时给出才定出本回路的情况，未用于计算\n");
  EXPECT_EQ(half.records[0].size(), 5 + OutputColumns.size()) << "no columns of its own case";
}

TEST_F(ScheduleFiles, ARowIsKeptWholeUpToTheLimitAndBeyondItTheRunIsRefused) {
  const std::string header = "luminaire,cross_section,length_m,load_w,note\n";
  // A 2 MiB note, 2 << 20 bytes, to show that a long row is kept whole.
  const std::string note(std::size_t{2} << 20, 'x');
  const std::string kept = Write("长.csv", header + std::string(WorkedRow) + "," + note + "\n");
  const TRun run = RunCommand({kept, "-o", Utf8Path(Path("结果.csv"))});
  EXPECT_EQ(run.status, ExitComputed) << run.err;
  // The file starts with a mark, which is cut before reading.
  const TRecords records = ReadAll(Contents("结果.csv").substr(ByteOrderMark.size()));
  ASSERT_EQ(records.size(), 2u);
  // The note comes back whole in field 4, and the row still computes.
  EXPECT_EQ(records[1][4], note);
  EXPECT_EQ(records[1][5], "3.49%");

  const std::string beyond(MaxRecordBytes, 'x');
  const std::string refused = Write("太长.csv", header + std::string(WorkedRow) + ",x\n" +
                                                    std::string(WorkedRow) + "," + beyond + "\n");
  const std::string output = Write("旧.csv", "the old results");
  const TRun whole = RunCommand({refused, "-o", output});
  EXPECT_EQ(whole.status, ExitUnusable);
  EXPECT_EQ(whole.err,
            "列 'note' 未用于计算，原样输出\nvoltage-drop-schedule: 第 3 行: 一行超过 64 MiB\n");
  EXPECT_EQ(Contents("旧.csv"), "the old results");
}

// An office's workbook: a title merged across the columns, a luminaire merged down over the two
// circuits it serves, the limits in a percent format. What comes out computes each row with its
// own luminaire and limit, keeps the merges, and writes numbers as numbers that show the CSV's
// texts.
TEST_F(ScheduleFiles, AnOfficesWorkbookComesBackWithItsNumbersAndMerges) {
  const std::string input = Write("回路表.xlsx", OfficeWorkbook());

  // Without -o, the results go to standard output as CSV.
  const TRun csv = RunCommand({input});
  EXPECT_EQ(csv.status, ExitComputed) << csv.err;
  // The title, the header and the two circuits.
  ASSERT_EQ(csv.records.size(), 4u) << csv.out;
  EXPECT_EQ(Joined(Leading(csv.records[2], 12)),
            "WL1|高压钠灯|2.5|100|1000|3%|3.49%|5.82%|0.58%|0.97%|超限|超限");
  // The luminaire computes both circuits it is merged over, and is written once, as it was.
  EXPECT_EQ(Joined(Leading(csv.records[3], 12)),
            "WL2||2.5|100|1000|5%|3.49%|5.82%|0.58%|0.97%|合格|超限");
  // The title stays in its first cell, and the row is padded to the header's six columns plus the
  // program's: 23 fields.
  EXPECT_EQ(Joined(csv.records[0]), "XX工程照明配电回路表" + std::string(22, '|'));

  const TRun written = RunCommand({input, "-o", Utf8Path(Path("结果.xlsx"))});
  EXPECT_EQ(written.status, ExitComputed) << written.err;
  // The written workbook read back with the library's reader, decimal '.'.
  const TSheetRows sheet = ReadWorkbook(Contents("结果.xlsx"), "", ".");
  // Both merges come back; the second is the luminaire's, down rows 3 and 4.
  ASSERT_EQ(sheet.merges.size(), 2u);
  EXPECT_EQ(sheet.merges[1].firstRow, 3);
  EXPECT_EQ(sheet.merges[1].lastRow, 4);
  ASSERT_GE(sheet.numbers.size(), 3u);
  std::vector<std::string> numbers;
  // The numbers of WL1's row, index 2, each given as its column from 0, its stored value, and its
  // format.
  for (const TSheetNumber& number : sheet.numbers[2]) {
    numbers.push_back(std::to_string(number.column) + " " + number.stored + " " +
                      sheet.formats[number.format]);
  }
  // Input numbers keep their formats, with "General" for the size written with none. The drops are
  // stored as fractions in "0.00%", so 0.0349 shows the CSV's 3.49 %. Column 14, the copper
  // single-phase smallest size, is 4 in "0.0", showing 4.0.
  EXPECT_EQ(Joined(Leading(numbers, 9)),
            "2 2.5 General|3 100 0|4 1000 0|5 0.03 0%|6 0.0349 0.00%|7 0.0582 0.00%|"
            "8 0.0058 0.00%|9 0.0097 0.00%|14 4 0.0");
  EXPECT_EQ(sheet.rows[2][10], "超限") << "a verdict stays a text";
}

// A schedule with an empty row between a computed circuit and one in error (lines 2 and 4).
constexpr std::string_view BookSchedule =
    "circuit,luminaire,cross_section,length_m,load_w\n"
    "WL1,高压钠灯,2.5,100,1000\n"
    ",,,,\n"
    "WL3,汞灯,4.0,12.5,800\n";

// The sheets of BookSchedule's two circuits, made from the records that the run writes.
std::string BookScheduleSheets(const std::vector<std::string>& args, const TBookOptions& options) {
  // The locale's symbol is the options' own, so the records carry the same decimal symbol the
  // sheets will.
  const TRun run = RunCommand(Plus(args, {"-"}), std::string(BookSchedule), options.decimalSymbol);
  EXPECT_EQ(run.records.size(), 4u) << run.out;
  // On a wrong count the mismatch is already reported, and no sheet is built from missing records.
  if (run.records.size() != 4) return {};
  return CircuitSheet(run.records[0], run.records[1], 2, options) +
         CircuitSheet(run.records[0], run.records[3], 4, options);
}

// The book goes to its own file, and the results where -o says: nowhere without it.
TEST_F(ScheduleFiles, TheBookIsADocumentOfEveryRowsSheetThatPrintsAlone) {
  const std::string input = Write("回路表.csv", std::string(BookSchedule));
  const std::string book = Utf8Path(Path("计算书.html"));
  const std::string results = Utf8Path(Path("结果.csv"));
  // The CSV the run writes to standard output with no option, compared with what -o writes.
  const std::string csv = RunCommand({input}).out;
  // The document expected in every case: both sheets with default options, titled 电压降计算书.
  const std::string document = BookDocument(BookScheduleSheets({}, {}), "电压降计算书", BookCss);
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string out;                 // standard output
    std::vector<std::string> names;  // the folder's files afterwards
  } cases[] = {
      {"--book alone writes the book alone", {"--book", book}, "", {"回路表.csv", "计算书.html"}},
      {"--book and -o write both",
       {"--book", book, "-o", results},
       "",
       {"回路表.csv", "结果.csv", "计算书.html"}},
      {"--book and -o - write the results on standard output",
       {"-o", "-", "--book", book},
       csv,
       {"回路表.csv", "计算书.html"}},
      {"--book - writes the book on standard output", {"--book", "-"}, document, {"回路表.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Both outputs are removed first, so Names shows only what this case wrote.
    std::filesystem::remove(Path("计算书.html"));
    std::filesystem::remove(Path("结果.csv"));
    const TRun run = RunCommand(Plus({input}, c.args));
    // WL3's length 12.5 makes every case end with row errors, logged once.
    EXPECT_EQ(run.status, ExitRowErrors) << run.err;
    EXPECT_EQ(run.err, "第 4 行: 线路长度未知！线路长度以整米计，'12.5' 不是整数\n");
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Names(), c.names);
    // A file is compared only where the case wrote it.
    if (std::filesystem::exists(Path("计算书.html"))) {
      EXPECT_EQ(Contents("计算书.html"), document);
    }
    if (std::filesystem::exists(Path("结果.csv"))) {
      EXPECT_EQ(Contents("结果.csv"), std::string(ByteOrderMark) + csv);
    }
  }

  // rfind from position 0 matches only at the start, so the document must open with this text.
  EXPECT_EQ(
      document.rfind("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">", 0),
      0u);
  EXPECT_NE(document.find("<title>电压降计算书</title>"), std::string::npos);
  EXPECT_NE(document.find("<style>\n" + std::string(BookCss) + "</style>"), std::string::npos);
  EXPECT_NE(BookCss.find("@page"), std::string::npos) << "the book's own stylesheet";
  EXPECT_EQ(Occurrences(document, "<section class=\"vd-sheet\""), 2u)
      << "WL1 and WL3, not the empty row";
  // WL1's sheet comes before WL3's error, in the file's order.
  EXPECT_LT(document.find("WL1"), document.find("第 4 行"));
}

// The title block, the basis, the limit from the command line and the decimal symbol reach every
// sheet, as the run's own options.
TEST_F(ScheduleFiles, TheBooksOptionsReachEverySheet) {
  const std::string input = Write("回路表.csv", std::string(BookSchedule));
  const TTitleBlock title{.project = "XX大厦照明工程",
                          .part = "地下车库",
                          .drawing = "电施-07",
                          .calculated = "张工",
                          .checked = "李工",
                          .approved = "王总",
                          .date = "2026年12月"};
  const std::string basis = "《低压配电设计规范》GB 50054-2011";
  const std::vector<std::string> titleArgs{
      "--project",    title.project,    "--part",    title.part,    "--drawing",  title.drawing,
      "--calculated", title.calculated, "--checked", title.checked, "--approved", title.approved,
      "--date",       title.date,       "--basis",   basis};
  // Given on the command line, the limit's source is CommandLine even at the default's value 5.
  const struct {
    const char* tag;
    std::vector<std::string> args;
    TBookOptions options;
  } cases[] = {
      {"the default limit", titleArgs, {.title = title, .basis = basis}},
      {"a limit and a decimal comma",
       Plus(titleArgs, {"--limit", "3,5", "--decimal-symbol", ","}),
       {.decimalSymbol = ",",
        .limit = 3.5f,
        .limitSource = TLimitSource::CommandLine,
        .title = title,
        .basis = basis}},
      {"the default's value given",
       Plus(titleArgs, {"--limit=5"}),
       {.limitSource = TLimitSource::CommandLine, .title = title, .basis = basis}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // --book - writes the document to standard output; the locale's symbol is the case's own, ','
    // in the second case.
    const TRun run = RunCommand(Plus({input, "--book", "-"}, c.args), "", c.options.decimalSymbol);
    EXPECT_EQ(run.status, ExitRowErrors) << run.err;
    // Only the options after the title ones are kept. BookScheduleSheets gives no --book, and
    // title options without one are refused, as ABookThatCannotBeWrittenWritesNothing shows for
    // --date and --basis.
    const std::vector<std::string> runArgs(c.args.begin() + static_cast<long>(titleArgs.size()),
                                           c.args.end());
    // The project from the title also names the document: XX大厦照明工程 电压降计算书.
    EXPECT_EQ(run.out, BookDocument(BookScheduleSheets(runArgs, c.options),
                                    "XX大厦照明工程 电压降计算书", BookCss));
    // WL1's sheet and WL3's, which has no calculation to base.
    const std::size_t first = run.out.find("<section class=\"vd-sheet\"");
    // The first section starts WL1's sheet, and the last starts WL3's.
    const std::size_t second = run.out.rfind("<section class=\"vd-sheet\"");
    const std::string sheets[] = {run.out.substr(first, second - first), run.out.substr(second)};
    for (const std::string& text : {title.project, title.part, title.drawing, title.calculated,
                                    title.checked, title.approved, title.date}) {
      for (const std::string& sheet : sheets) {
        EXPECT_NE(sheet.find(text), std::string::npos) << "on each sheet: " << text;
      }
    }
    EXPECT_NE(sheets[0].find(basis), std::string::npos) << "with the calculation";
  }
}

TEST_F(ScheduleFiles, ABookThatCannotBeWrittenWritesNothing) {
  const std::string input = Write("回路表.csv", std::string(BookSchedule));
  const std::string old = Write("旧.html", "the old book");
  const std::string results = Write("结果.csv", "the old results");
  // A folder, so a book can be pointed at one.
  std::filesystem::create_directory(Path("文件夹"));
  // A path into a folder that does not exist.
  const std::string missing = Utf8Path(Path("无此文件夹") / "计算书.html");
  // In "a book that is the results", the results are named through folder_/./, so the two are
  // recognised as one file by more than their text.
  const struct {
    const char* tag;
    std::vector<std::string> args;
    std::string input;
    std::string says;  // on standard error
  } cases[] = {
      {"a book in a folder that is not there",
       {input, "-o", results, "--book", missing},
       "",
       "无法写入 " + missing + ": "},
      {"a book that is a folder",
       {input, "--book", Utf8Path(Path("文件夹"))},
       "",
       "无法写入 " + Utf8Path(Path("文件夹")) + ": "},
      {"a book that is the input",
       {input, "--book", input},
       "",
       input + " 就是输入文件，请把计算书写到另一个文件"},
      {"a book that is the results",
       {input, "--book", results, "-o", Utf8Path(folder_ / "." / PathFromUtf8("结果.csv"))},
       "",
       results + " 既是计算书又是结果表，请写到两个文件"},
      {"a book and the results both on standard output",
       {input, "--book", "-", "-o", "-"},
       "",
       "计算书和结果表不能都写到标准输出"},
      {"an input that is no schedule",
       {"-", "--book", old, "-o", results},
       "luminaire,length_m\n",
       "表头缺少列 cross_section（导线截面）、load_w（计算负荷）"},
      {"a title without a book",
       {input, "--date", "2026-12-18"},
       "",
       "--date 用于计算书，需要 --book 文件"},
      {"a basis without a book",
       {input, "--basis", "GB 50054"},
       "",
       "--basis 用于计算书，需要 --book 文件"},
      {"a book of one circuit",
       {"--luminaire", "汞灯", "--cross-section", "2.5", "--length", "1", "--load", "1", "--book",
        old},
       "",
       "--book 需要一个配电回路表文件"},
      {"a book of the table",
       {"--table", "--luminaire", "汞灯", "--load", "1", "--book", old},
       "",
       "--book 需要一个配电回路表文件"},
  };
  // Every case is refused before anything is written. Standard output stays empty; the old book,
  // the old results and the input stay unchanged; and no file is added.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const TRun run = RunCommand(c.args, c.input);
    EXPECT_EQ(run.status, ExitUnusable);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Contents("旧.html"), "the old book");
    EXPECT_EQ(Contents("结果.csv"), "the old results");
    EXPECT_EQ(Contents("回路表.csv"), BookSchedule);
    EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "文件夹", "旧.html", "结果.csv"}));
  }
}

}  // namespace
}  // namespace vd::schedule

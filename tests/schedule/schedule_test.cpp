// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule program through its library: the rows it computes, the files it reads and
// writes, its options and exit status.
#include <algorithm>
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
#include "schedule/circuit.h"
#include "schedule/csv_reader.h"
#include "schedule/files.h"
#include "schedule/program.h"
#include "schedule/schedule.h"
#include "tests/window_cases.h"

namespace vd::schedule {
namespace {

using TRecords = std::vector<std::vector<std::string>>;

TRecords ReadAll(const std::string& csv, char delimiter = ',') {
  std::istringstream in(csv);
  TCsvReader reader(in, delimiter);
  TCsvRecord record;
  TRecords records;
  while (reader.Next(record)) records.push_back(record.fields);
  return records;
}

struct TRun {
  int status;
  std::string out;
  std::string err;
  TRecords records;
};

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
  return {row.end() - static_cast<long>(OutputColumns.size()), row.end()};
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i == 0 ? "" : "|") + fields[i];
  return out;
}

constexpr std::string_view CircuitHeader =
    "circuit,luminaire,cross_section,length_m,load_w,power_factor,loss_coefficient,cu_r,cu_x,"
    "al_r,al_x\n";

// Each row: luminaire, cross-section, length, load and the six overrides, and what the program
// adds: the four texts, the four verdicts, the four smallest sizes and the error ("@" for the
// row's line).
TEST(ScheduleRows, EachLuminaireSizesOverridesStopsAndFailures) {
  const struct {
    const char* tag;
    const char* input;
    const char* added;
  } cases[] = {
      {"worked example: sodium lamp 2.5 mm2", "高压钠灯,2.5,100,1000,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|"},
      {"incandescent 1.5 mm2: aluminium has no data, and is skipped for the smallest size",
       "白炽灯、卤钨灯,1.5,50,2000,,,,,,",
       "5.68%|无数据|0.95%|无数据|high||ok||2.5|4.0|1.5|2.5|"},
      {"metal halide 4.0", "金属卤化物灯,4.0,80,1500,,,,,,",
       "3.16%|5.26%|0.53%|0.88%|ok|high|ok|ok|4.0|6.0|1.5|2.5|"},
      {"gas discharge 16", "气体放电灯,16,250,6000,,,,,,",
       "10.45%|17.01%|1.75%|2.84%|high|high|ok|ok|50|70|6.0|10|"},
      {"incandescent 6.0", "白炽灯、卤钨灯,6.0,120,3000,,,,,,",
       "5.11%|8.61%|0.85%|1.44%|high|high|ok|ok|10|16|1.5|2.5|"},
      {"socket 10", "一般单项插座,10,60,4000,,,,,,",
       "2.10%|3.50%|0.35%|0.58%|ok|ok|ok|ok|6.0|10|1.5|2.5|"},
      {"mercury 25", "汞灯,25,300,8000,,,,,,",
       "10.24%|16.41%|1.71%|2.74%|high|high|ok|ok|70|120|10|16|"},
      {"sodium 150: no size is enough on a single-phase line", "高压钠灯,150,500,10000,,,,,,",
       "5.35%|7.29%|0.89%|1.22%|high|high|ok|ok|none|none|16|35|"},
      {"a size's name with blanks around it", "高压钠灯, 2.5 ,100,1000,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|"},
      {"whole numbers in the window's hexadecimal forms", "高压钠灯,2.5,$64,x3E8,,,,,,",
       "3.49%|5.82%|0.58%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|"},
      {"a negative length keeps its sign", "高压钠灯,2.5,-100,1000,,,,,,",
       "-3.49%|-5.82%|-0.58%|-0.97%|ok|ok|ok|ok|1.5|2.5|1.5|2.5|"},
      {"results past 100", "高压钠灯,2.5,2147483647,2147483647,,,,,,",
       "161054042619904.00%|268624451338240.00%|26917382127616.00%|44895905513472.00%|"
       "high|high|high|high|none|none|none|none|"},

      {"just under 5 % on 50 mm2 three-phase: 50 is enough", "高压钠灯,50,1,13413010,,,,,,",
       "29.92%|45.56%|5.00%|7.61%|high|high|ok|high|none|none|50|95|"},
      {"just at 5 % on 50 mm2 three-phase: 70 is the smallest", "高压钠灯,50,1,13413011,,,,,,",
       "29.92%|45.56%|5.00%|7.61%|high|high|high|high|none|none|70|95|"},
      {"just under 5 % on 150 mm2 single-phase: 150", "一般单项插座,150,1,6644700,,,,,,",
       "5.00%|7.58%|0.84%|1.27%|ok|high|ok|ok|150|none|25|35|"},
      {"just at 5 % on 150 mm2 single-phase: none", "一般单项插座,150,1,6644701,,,,,,",
       "5.00%|7.58%|0.84%|1.27%|high|high|ok|ok|none|none|25|35|"},

      {"power factor typed over", "高压钠灯,2.5,100,1000,0.9,,,,,",
       "3.43%|5.76%|0.57%|0.96%|ok|high|ok|ok|2.5|4.0|1.5|2.5|"},
      {"loss coefficient overridden", "高压钠灯,2.5,100,1000,,2,,,,",
       "6.98%|11.65%|1.17%|1.95%|high|high|ok|ok|4.0|6.0|1.5|2.5|"},
      {"copper resistance overridden: the smallest size still uses the table",
       "高压钠灯,2.5,100,1000,,,1,,,",
       "0.50%|5.82%|0.08%|0.97%|ok|high|ok|ok|2.5|4.0|1.5|2.5|"},
      {"aluminium overridden to no data", "高压钠灯,2.5,100,1000,,,,,0,0",
       "3.49%|无数据|0.58%|无数据|ok||ok||2.5|4.0|1.5|2.5|"},
      {"a tiny power factor: the exponent form", "高压钠灯,2.5,100,1000,1e-30,,,,,",
       "4.21487595207811393E28%|4.21487595207811393E28%|7.04443200154361711E27%|"
       "7.04443200154361711E27%|high|high|high|high|none|none|none|none|"},

      {"no luminaire", ",2.5,100,1000,,,,,,", "||||||||||||数据不足: luminaire"},
      {"no cross-section", "汞灯,,100,1000,,,,,,", "||||||||||||数据不足: cross_section"},
      {"an unknown luminaire", "荧光灯,2.5,100,1000,,,,,,",
       "||||||||||||line @: unknown luminaire '荧光灯'"},
      {"an unknown cross-section", "汞灯,3,100,1000,,,,,,",
       "||||||||||||line @: unknown cross_section '3'"},
      {"no length", "高压钠灯,2.5,,1000,,,,,,", "||||||||||||线路长度未知！"},
      {"a length that is not whole", "高压钠灯,2.5,12.5,1000,,,,,,", "||||||||||||线路长度未知！"},
      {"a length with a trailing space", "高压钠灯,2.5,100 ,1000,,,,,,",
       "||||||||||||线路长度未知！"},
      {"no load", "高压钠灯,2.5,100,,,,,,,", "||||||||||||计算负荷未知！"},
      {"length before load", "高压钠灯,2.5,x,y,,,,,,", "||||||||||||线路长度未知！"},
      {"a bad decimal field before a bad length", "高压钠灯,2.5,x,1000,,x,,,,",
       "||||||||||||'x' is not a valid floating point value."},
      {"a power factor that is not a number", "高压钠灯,2.5,100,1000,abc,,,,,",
       "||||||||||||'abc' is not a valid floating point value."},
      {"a power factor of one space is typed, not empty", "高压钠灯,2.5,100,1000, ,,,,,",
       "||||||||||||' ' is not a valid floating point value."},
      {"a power factor beyond single range", "高压钠灯,2.5,100,1000,1e300,,,,,",
       "||||||||||||Floating point overflow."},
      {"power factor 0: every size fails too", "高压钠灯,2.5,100,1000,0,,,,,",
       "||||||||none|none|none|none|Floating point division by zero."},
      {"power factor 1.5", "高压钠灯,2.5,100,1000,1.5,,,,,",
       "||||||||none|none|none|none|Invalid floating point operation."},
      {"power factor 0 and no load: 0 / 0", "高压钠灯,2.5,100,0,0,,,,,",
       "||||||||none|none|none|none|Invalid floating point operation."},
      {"an overflow at the second result keeps the first", "高压钠灯,2.5,100,10000,,,,,1e38,",
       "34.92%||||high||||25|35|4.0|6.0|Floating point overflow."},
  };
  std::string csv(CircuitHeader);
  for (const auto& c : cases) csv += "\"" + std::string(c.tag) + "\"," + c.input + "\n";
  const TRun run = RunCommand({"-"}, csv);
  EXPECT_EQ(run.status, ExitRowErrors);
  ASSERT_EQ(run.records.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string added = cases[i].added;
    if (const std::size_t at = added.find('@'); at != std::string::npos) {
      added.replace(at, 1, std::to_string(i + 2));
    }
    EXPECT_EQ(Joined(Added(run.records[i + 1])), added)
        << cases[i].tag << ": " << cases[i].input;
  }
}

// The smallest size by its definition, tried size by size against the core, for circuits of
// every luminaire, power factors across (0, 1], lengths and loads of both signs and all scales.
TEST(ScheduleRows, TheSmallestSizeIsTheFirstThatIsEnough) {
  const TCircuitCalculator calculator(".");
  std::mt19937 random(7);
  const char* const factors[] = {"", "1", "0.999", "0.5", "0.01", "1e-20", "-0.5", "1.5", "0"};
  for (int n = 0; n < 3000; ++n) {
    const std::string length = std::to_string(static_cast<int>(random() % 2001) - 200);
    const std::string load = std::to_string(static_cast<std::int32_t>(random()) >> (random() % 31));
    const TLuminaireType& lamp = LuminaireTypes[random() % LuminaireTypes.size()];
    const std::string factor = factors[random() % std::size(factors)];
    TCircuit circuit;
    circuit.luminaire = lamp.name;
    circuit.crossSection = "10";
    circuit.fields.powerFactor = factor;
    circuit.fields.length = length;
    circuit.fields.load = load;
    TCircuitResult result;
    calculator.Compute(circuit, result);
    TDropInput in{};
    in.c = ReadSingle(factor.empty() ? lamp.powerFactor : factor, ".");
    in.K = ReadSingle(lamp.lossCoefficient, ".");
    in.L = std::stoi(length);
    in.P = std::stoi(load);
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      std::string expected(NoSizeText);
      for (const TConductorSize& size : ConductorSizes) {
        in.cuR = ReadSingle(size.cuR, ".");
        in.cuX = ReadSingle(size.cuX, ".");
        in.alR = ReadSingle(size.alR, ".");
        in.alX = ReadSingle(size.alX, ".");
        std::optional<float> percent;
        try {
          percent = CalcDropCase(in, DropCases[i]);
        } catch (const Exception&) {
        }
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

TEST(ScheduleRows, TheWindowsWorkedExamplesGiveTheWindowsDigits) {
  for (const std::string symbol : {".", ","}) {
    std::string csv = "luminaire,cross_section,length_m,load_w\n";
    for (const auto& example : window_cases::WorkedExamples) {
      csv += std::string(LuminaireTypes[example.luminaire].name) + ",\"" +
             WithDecimalSymbol(ConductorSizes[example.conductor].size, symbol) + "\"," +
             std::string(example.length) + "," + std::string(example.load) + "\n";
    }
    const TRun run = RunCommand({"--decimal-symbol", symbol, "-"}, csv);
    EXPECT_EQ(run.status, ExitComputed) << run.err;
    ASSERT_EQ(run.records.size(), window_cases::WorkedExamples.size() + 1);
    for (std::size_t i = 0; i < window_cases::WorkedExamples.size(); ++i) {
      const auto& example = window_cases::WorkedExamples[i];
      for (std::size_t r = 0; r < 4; ++r) {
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
  const TRun run = RunCommand({"--delimiter", ";", "-"}, csv, ",");
  const TRecords records = ReadAll(run.out, ';');
  ASSERT_EQ(records.size(), 4u) << run.out;
  EXPECT_EQ(Joined(Added(records[1])), "3,49%|5,82%|0,58%|0,97%|ok|high|ok|ok|2,5|4,0|1,5|2,5|");
  EXPECT_EQ(Joined(Added(records[2])), "3,43%|5,76%|0,57%|0,96%|ok|high|ok|ok|2,5|4,0|1,5|2,5|");
  EXPECT_EQ(Added(records[3]).back(), "'0.9' is not a valid floating point value.");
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
      {"no line break at the end", "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000",
       {"高压钠灯", "2.5", "100", "1000", "3.49%"}},
      {"quoted fields with delimiters, quotes and line breaks, unknown columns echoed",
       "note,luminaire,cross_section,length_m,load_w\n\"a, \"\"b\"\"\r\nc\",高压钠灯,\"2.5\",100,1000\n",
       {"a, \"b\"\r\nc", "高压钠灯", "2.5", "100", "1000", "3.49%"}},
      {"blank lines are no rows", "luminaire,cross_section,length_m,load_w\n\n高压钠灯,2.5,100,1000\n\n",
       {"高压钠灯", "2.5", "100", "1000", "3.49%"}},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand({"-"}, c.csv);
    EXPECT_EQ(run.status, ExitComputed) << c.tag << "\n" << run.err;
    ASSERT_EQ(run.records.size(), 2u) << c.tag << "\n" << run.out;
    const std::vector<std::string>& row = run.records[1];
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + static_cast<long>(c.firstRow.size())),
              c.firstRow)
        << c.tag;
  }
  const TRun marked = RunCommand({"-"}, cases[1].csv);
  EXPECT_EQ(marked.out.substr(0, 3), "\xEF\xBB\xBF") << "the mark is kept";
  EXPECT_NE(marked.out.find("\r\n"), std::string::npos);
}

TEST(ScheduleFile, AComputedScheduleComputedAgainKeepsItsColumns) {
  const TRun first = RunCommand({"-"}, "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n");
  std::string edited = first.out;
  edited.replace(edited.find(",100,"), 5, ",50,");
  const TRun second = RunCommand({"-"}, edited);
  ASSERT_EQ(second.records.size(), 2u);
  EXPECT_EQ(second.records[0], first.records[0]) << "no column twice";
  EXPECT_EQ(second.records[1][4], "1.75%");
}

TEST(ScheduleFile, MalformedFilesSayWhereAndGoOn) {
  const struct {
    const char* tag;
    std::string csv;
    int status;
    std::string log;                  // on standard error
    std::vector<std::string> errors;  // the error column of each row
  } cases[] = {
      {"a required column missing",
       "luminaire,cross_section,length_m\n高压钠灯,2.5,100\n汞灯,4.0,5\n", ExitRowErrors,
       "line 1: no column load_w (计算负荷)\n",
       {"line 1: no column load_w (计算负荷)", "line 1: no column load_w (计算负荷)"}},
      {"a column named twice, in English and in Chinese",
       "luminaire,cross_section,length_m,load_w,线路长度\n高压钠灯,2.5,100,1000,5\n", ExitRowErrors,
       "line 1: column length_m named twice\n", {"line 1: column length_m named twice"}},
      {"a header only: nothing to compute", "luminaire,cross_section,length_m,load_w\n",
       ExitComputed, "", {}},
      {"too few and too many fields",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100\n高压钠灯,2.5,100,1000\n"
       "高压钠灯,2,5,100,1000\n",
       ExitRowErrors,
       "line 2: 3 fields where the header has 4\nline 4: 5 fields where the header has 4\n",
       {"line 2: 3 fields where the header has 4", "", "line 4: 5 fields where the header has 4"}},
      {"a quote never closed swallows the rest",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n高压钠灯,\"2.5,100,1000\n"
       "汞灯,4.0,5,5\n",
       ExitRowErrors, "line 3: a quoted field is not closed\n",
       {"", "line 3: a quoted field is not closed"}},
      {"text after a closing quote",
       "luminaire,cross_section,length_m,load_w\n高压钠灯,\"2.\"5,100,1000\n", ExitRowErrors,
       "line 2: text after the closing quote of a field\n",
       {"line 2: text after the closing quote of a field"}},
      {"invalid UTF-8, after a quoted line break",
       "note,luminaire,cross_section,length_m,load_w\n\"a\nb\",高压钠灯,2.5,100,1000\n"
       "\xFF,高压钠灯,2.5,100,1000\n",
       ExitRowErrors, "line 4: not valid UTF-8\n", {"", "line 4: not valid UTF-8"}},
      {"unknown names and the window's stops, each with its line",
       "luminaire,cross_section,length_m,load_w\n荧光灯,2.5,1,1\n高压钠灯,2.6,1,1\n高压钠灯,2.5,,1\n"
       ",2.5,1,1\n",
       ExitRowErrors,
       "line 2: unknown luminaire '荧光灯'\nline 3: unknown cross_section '2.6'\n"
       "line 4: 线路长度未知！\nline 5: 数据不足: luminaire\n",
       {"line 2: unknown luminaire '荧光灯'", "line 3: unknown cross_section '2.6'", "线路长度未知！",
        "数据不足: luminaire"}},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand({"-"}, c.csv);
    EXPECT_EQ(run.status, c.status) << c.tag;
    EXPECT_EQ(run.err, c.log) << c.tag;
    ASSERT_EQ(run.records.size(), c.errors.size() + 1) << c.tag << "\n" << run.out;
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(run.records[i + 1].back(), c.errors[i]) << c.tag << ", row " << i + 1;
    }
  }
}

TEST(ScheduleFile, AMixedFileLosesNoRowAndKeepsItsOrder) {
  std::string csv = "circuit,luminaire,cross_section,length_m,load_w\n";
  const char* const rows[] = {"高压钠灯,2.5,100,1000", "高压钠灯,2.5,x,1000", "高压钠灯,9,1,1",
                              "高压钠灯,2.5,1", "汞灯,4.0,5,5,5", "白炽灯、卤钨灯,1.5,50,2000"};
  for (int i = 0; i < 60; ++i) csv += "C" + std::to_string(i) + "," + rows[i % 6] + "\n";
  csv += "C60,\"\xFF\",2.5,1,1\n";
  const TRun run = RunCommand({"-"}, csv);
  EXPECT_EQ(run.status, ExitRowErrors);
  ASSERT_EQ(run.records.size(), 62u);
  for (int i = 0; i <= 60; ++i) {
    EXPECT_EQ(run.records[static_cast<std::size_t>(i) + 1][0], "C" + std::to_string(i));
  }
  EXPECT_EQ(run.records[61][1], "\uFFFD") << "an invalid byte is shown as such";
}

TEST(ScheduleProgram, OptionsAndTheirExitStatus) {
  const struct {
    const char* tag;
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output for 0, standard error otherwise
  } cases[] = {
      {"help", {"--help"}, ExitComputed, "Usage: voltage-drop-schedule"},
      {"version", {"--version"}, ExitComputed, "voltage-drop-schedule "},
      {"no input", {}, ExitUnusable, "no input file"},
      {"two inputs", {"a.csv", "b.csv"}, ExitUnusable, "more than one input file"},
      {"an unknown option", {"--colour", "-"}, ExitUnusable, "unknown option --colour"},
      {"an option without its value", {"-", "-o"}, ExitUnusable, "option -o needs a value"},
      {"a delimiter of two characters", {"--delimiter", ";;", "-"}, ExitUnusable, "--delimiter"},
      {"a quote as delimiter", {"--delimiter=\"", "-"}, ExitUnusable, "--delimiter"},
      {"a byte beyond ASCII as delimiter", {"--delimiter=\xA7", "-"}, ExitUnusable, "--delimiter"},
      {"a digit as decimal symbol", {"--decimal-symbol", "5", "-"}, ExitUnusable,
       "--decimal-symbol"},
      {"two characters as decimal symbol", {"--decimal-symbol", ",.", "-"}, ExitUnusable,
       "--decimal-symbol"},
      {"a file that is not there", {"/nonexistent/schedule.csv"}, ExitUnusable, "cannot read"},
      {"an empty input", {"-"}, ExitUnusable, "no header line"},
      {"one circuit and a file", {"--luminaire", "汞灯", "-"}, ExitUnusable, "not both"},
      {"one circuit",
       {"--luminaire", "高压钠灯", "--cross-section", "2.5", "--length", "100", "--load=1000"},
       ExitComputed, "3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,\r\n"},
      {"one circuit with an override",
       {"--luminaire", "高压钠灯", "--cross-section", "2.5", "--length", "100", "--load", "1000",
        "--power-factor", "0.9"},
       ExitComputed, "3.43%,5.76%,0.57%,0.96%"},
      {"one circuit without its load",
       {"--luminaire", "高压钠灯", "--cross-section", "2.5", "--length", "100"}, ExitRowErrors,
       "计算负荷未知！"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand(c.args);
    EXPECT_EQ(run.status, c.status) << c.tag << "\n" << run.err;
    const std::string& said = c.status == ExitComputed ? run.out : run.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.tag << ": " << said;
  }
}

class ScheduleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vd-schedule-" + std::string(::testing::UnitTest::GetInstance()
                                                ->current_test_info()
                                                ->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / PathFromUtf8(name), std::ios::binary) << text;
    return Utf8Path(folder_ / PathFromUtf8(name));
  }
  std::string Contents(const std::string& name) {
    std::ifstream in(folder_ / PathFromUtf8(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(Utf8Path(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

TEST_F(ScheduleFiles, TheOutputIsReplacedWholeOnlyAtTheEnd) {
  const std::string input =
      Write("回路表.csv", "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n");
  const std::string output = Write("结果.csv", "the old results");
  const TRun run = RunCommand({input, "-o", output});
  EXPECT_EQ(run.status, ExitComputed) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(Contents("结果.csv").find("3.49%"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"回路表.csv", "结果.csv"})) << "nothing left behind";

  Write("empty.csv", "");
  const TRun failed = RunCommand({Utf8Path(folder_ / "empty.csv"), "-o", output});
  EXPECT_EQ(failed.status, ExitUnusable);
  EXPECT_NE(Contents("结果.csv").find("3.49%"), std::string::npos) << "the old output stays";
  EXPECT_EQ(Names(), (std::vector<std::string>{"empty.csv", "回路表.csv", "结果.csv"}));
}

TEST_F(ScheduleFiles, ReadingAndWritingOneFileIsRefused) {
  const std::string text = "luminaire,cross_section,length_m,load_w\n高压钠灯,2.5,100,1000\n";
  const std::string input = Write("schedule.csv", text);
  const std::string other = Utf8Path(folder_ / "." / "schedule.csv");
  std::filesystem::create_hard_link(folder_ / "schedule.csv", folder_ / "link.csv");
  for (const std::string& output : {input, other, Utf8Path(folder_ / "link.csv")}) {
    const TRun run = RunCommand({input, "-o", output});
    EXPECT_EQ(run.status, ExitUnusable) << output;
    EXPECT_NE(run.err.find("is the input itself"), std::string::npos) << run.err;
    EXPECT_EQ(Contents("schedule.csv"), text);
  }
}

TEST(CsvReader, RecordsWithTheirLinesAndProblems) {
  std::istringstream in("a,\"b\nc\",d\r\n\"e\"\"\",\r\n\rf");
  TCsvReader reader(in, ',');
  TCsvRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.fields, (std::vector<std::string>{"a", "b\nc", "d"}));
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
  const std::size_t beyond = TCsvReader::MaxRecordBytes + 10;
  const struct {
    const char* tag;
    std::string text;
  } cases[] = {
      {"one long quoted field", "\"" + std::string(beyond, 'x') + "\nx\",1\nnext,2\n"},
      {"a great many empty fields", std::string(beyond, ',') + "\n\nnext,2\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    TCsvReader reader(in, ',');
    TCsvRecord record;
    ASSERT_TRUE(reader.Next(record)) << c.tag;
    EXPECT_EQ(record.problem, TCsvProblem::TooLong) << c.tag;
    EXPECT_LE(record.fields.size(), TCsvReader::MaxRecordBytes + 1) << c.tag;
    EXPECT_LE(record.fields[0].size(), TCsvReader::MaxRecordBytes) << c.tag;
    ASSERT_TRUE(reader.Next(record)) << c.tag;
    if (record.IsBlank()) {
      ASSERT_TRUE(reader.Next(record)) << c.tag;
    }
    EXPECT_EQ(record.fields, (std::vector<std::string>{"next", "2"})) << c.tag;
    EXPECT_EQ(record.line, 3) << c.tag;
  }
}

}  // namespace
}  // namespace vd::schedule

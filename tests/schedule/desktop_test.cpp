// SPDX-License-Identifier: GPL-3.0-or-later
// The program started from the desktop: the name of the results beside the input, the message
// that tells the outcome, and the run that writes beside the input and tells it.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schedule/console/desktop.h"
#include "schedule/console/files.h"
#include "schedule/console/program.h"
#include "tests/schedule/scratch_folder.h"

namespace vd::schedule {
namespace {

// Each case gives an input name, a number and the result name expected from ResultName. "-电压降"
// goes before the last dot's extension, and a number above 1 adds " (n)" there too, keeping the
// extension's case: "SCHEDULE.XLSX" with 3 gives "SCHEDULE-电压降 (3).XLSX". Only the last dot
// counts, so "一层.照明.csv" keeps "一层.照明". A name that is only ".csv" takes the suffix at its end,
// and a trailing dot keeps an empty extension after the suffix.
TEST(DesktopNames, TheResultIsNamedAfterTheInput) {
  const struct {
    const char* input;
    int number;
    const char* result;
  } cases[] = {
      {"配电回路表.xlsx", 1, "配电回路表-电压降.xlsx"},
      {"配电回路表.xlsx", 2, "配电回路表-电压降 (2).xlsx"},
      {"配电回路表.xlsx", 12, "配电回路表-电压降 (12).xlsx"},
      {"回路表.csv", 1, "回路表-电压降.csv"},
      {"SCHEDULE.XLSX", 3, "SCHEDULE-电压降 (3).XLSX"},
      {"一层.照明.csv", 1, "一层.照明-电压降.csv"},
      {"回路表", 2, "回路表-电压降 (2)"},
      {".csv", 1, ".csv-电压降"},
      {"回路表.", 1, "回路表-电压降."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResultName(c.input, c.number), c.result) << c.input << ", " << c.number;
  }
}

// The schedule each run reads. The second circuit has no length, so every run has one row in
// error, reported as row 3 because the header is row 1. That is why the runs below expect
// ExitRowErrors rather than success.
const std::string Schedule =
    "circuit,luminaire,cross_section,length_m,load_w\r\n"
    "WL1,高压钠灯,2.5,100,1000\r\n"
    "WL2,汞灯,4.0,,800\r\n";

class Desktop : public TScratchFolder {};

// ResultBeside takes the first number whose name no file or folder holds. That is 1 while nothing
// is there, 2 once the plain name is a file, and 3 once a folder takes name 2. The last check
// shows that looking never overwrites "kept".
TEST_F(Desktop, NothingThereIsTakenNorReplaced) {
  Write("回路表.csv", Schedule);
  EXPECT_EQ(ResultBeside(Path("回路表.csv")), Path("回路表-电压降.csv"));
  Write("回路表-电压降.csv", "kept");
  EXPECT_EQ(ResultBeside(Path("回路表.csv")), Path("回路表-电压降 (2).csv"));
  // A folder has the name as much as a file.
  std::filesystem::create_directory(Path("回路表-电压降 (2).csv"));
  EXPECT_EQ(ResultBeside(Path("回路表.csv")), Path("回路表-电压降 (3).csv"));
  EXPECT_EQ(Contents("回路表-电压降.csv"), "kept");
}

// In these cases SummaryText lists at most five of firstErrors, each indented two spaces. Further
// ones are marked by one "……" line: the third case gives six and expects the sixth cut. The path
// closes the text after a blank line whatever the counts.
TEST(DesktopMessages, TheSummaryCountsListsAndSaysWhere) {
  const std::string path = "D:\\设计\\配电回路表-电压降.xlsx";
  const struct {
    const char* name;
    TScheduleSummary summary;
    std::string text;
  } cases[] = {
      {"every row computed",
       {.rows = 12, .rowsWithErrors = 0, .overLimit = 0, .firstErrors = {}},
       "共 12 个回路\n压降达到或超过允许值: 0 个\n有错误的行: 0 行\n\n结果已写入:\n" + path},
      {"rows over the limit and with errors, all listed",
       {.rows = 4,
        .rowsWithErrors = 2,
        .overLimit = 3,
        .firstErrors = {"第 4 行: 线路长度未知！", "第 5 行: 未知的灯具类型 '荧光灯'"}},
       "共 4 个回路\n压降达到或超过允许值: 3 个\n有错误的行: 2 行\n"
       "  第 4 行: 线路长度未知！\n  第 5 行: 未知的灯具类型 '荧光灯'\n\n结果已写入:\n" +
           path},
      {"more errors than are listed",
       {.rows = 900,
        .rowsWithErrors = 40,
        .overLimit = 1,
        .firstErrors = {"第 2 行: a", "第 3 行: b", "第 4 行: c", "第 5 行: d", "第 6 行: e",
                        "第 7 行: f"}},
       "共 900 个回路\n压降达到或超过允许值: 1 个\n有错误的行: 40 行\n"
       "  第 2 行: a\n  第 3 行: b\n  第 4 行: c\n  第 5 行: d\n  第 6 行: e\n  ……\n"
       "\n结果已写入:\n" +
           path},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryText(c.summary, path), c.text) << c.name;
  EXPECT_EQ(FailureText("无法读取 回路表.csv: 拒绝访问。"),
            "未能计算，没有写入结果:\n无法读取 回路表.csv: 拒绝访问。");
}

// What the message boxes would have said.
class TRecordingDesktop : public IDesktop {
 public:
  // Keeps the words a message box would show, built by the same SummaryText and FailureText, so
  // the tests check them without a window.
  void Computed(const TScheduleSummary& summary, std::string_view resultPath) override {
    told.push_back(SummaryText(summary, resultPath));
  }
  void Failed(std::string_view failure) override { told.push_back(FailureText(failure)); }
  std::vector<std::string> told;
};

struct TDesktopRun {
  int status;
  std::string out;
  std::vector<std::string> told;
};

// With desktop false, console.desktop is null, as for a run from a command line. With desktop
// true, the recorder collects what would be told. Standard input is always Schedule; standard
// error is dropped and only out, status and the told messages come back.
TDesktopRun RunFromDesktop(const std::vector<std::string>& args, bool desktop = true) {
  std::istringstream in(Schedule);
  std::ostringstream out;
  std::ostringstream err;
  TRecordingDesktop told;
  TConsole console{.in = in, .out = out, .err = err, .desktop = desktop ? &told : nullptr};
  const int status = RunProgram(args, console);
  return {status, out.str(), told.told};
}

// The -o run without a desktop makes the reference results. Removing them keeps Names() down to
// what the desktop runs write. The first desktop run must print nothing, write beside the input
// and tell once, its last line being the result's path.
TEST_F(Desktop, ADroppedScheduleIsComputedBesideItAndTold) {
  const std::string input = Write("配电回路表.csv", Schedule);
  const TDesktopRun expected = RunFromDesktop({input, "-o", Utf8Path(Path("expected.csv"))}, false);
  const std::string results = Contents("expected.csv");
  std::filesystem::remove(Path("expected.csv"));

  const TDesktopRun first = RunFromDesktop({input});
  EXPECT_EQ(first.status, ExitRowErrors);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(Contents("配电回路表-电压降.csv"), results);
  ASSERT_EQ(first.told.size(), 1u);
  const std::string said = first.told[0];
  EXPECT_EQ(said.substr(0, said.find('\n')), "共 2 个回路");
  EXPECT_NE(said.find("有错误的行: 1 行\n"), std::string::npos) << said;
  EXPECT_NE(said.find("压降达到或超过允许值: 1 个\n"), std::string::npos) << said;
  EXPECT_NE(said.find("  第 3 行: 线路长度未知！\n"), std::string::npos) << said;
  EXPECT_EQ(said.substr(said.rfind('\n') + 1), Utf8Path(Path("配电回路表-电压降.csv")));

  // With the first name taken, the second run must choose "(2)" and leave the earlier results as
  // they were.
  const TDesktopRun second = RunFromDesktop({input, "--limit", "3"});
  ASSERT_EQ(second.told.size(), 1u);
  EXPECT_EQ(second.told[0].substr(second.told[0].rfind('\n') + 1),
            Utf8Path(Path("配电回路表-电压降 (2).csv")));
  EXPECT_EQ(Contents("配电回路表-电压降.csv"), results);
  EXPECT_EQ(Names(), (std::vector<std::string>{"配电回路表-电压降 (2).csv", "配电回路表-电压降.csv",
                                               "配电回路表.csv"}));
}

TEST_F(Desktop, AWorkbookGetsAWorkbookBesideIt) {
  const std::string input = Utf8Path(Path("回路表.xlsx"));
  Write("回路表.csv", Schedule);
  ASSERT_EQ(RunFromDesktop({Utf8Path(Path("回路表.csv")), "-o", input}, false).status,
            ExitRowErrors);
  ASSERT_EQ(RunFromDesktop({input}).status, ExitRowErrors);
  EXPECT_EQ(Contents("回路表-电压降.xlsx").substr(0, 4), "PK\x03\x04");
}

// 图片.csv holds a PNG header's bytes, not a schedule. In these cases only an input named alone is
// told anything. With -o or "-" the run tells nothing, and "-" writes no file, its input coming
// from the console's stream.
TEST_F(Desktop, WhatIsNotDroppedOrFailsWholeIsToldAndWritesNothing) {
  Write("图片.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  Write("空.xlsx", "");
  Write("回路表.csv", Schedule);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> files;
    const char* told;  // how the message starts; none for no message
  } cases[] = {
      {"no schedule", {Utf8Path(Path("图片.csv"))}, ExitUnusable, {}, "未能计算，没有写入结果:\n"},
      {"an empty file", {Utf8Path(Path("空.xlsx"))}, ExitUnusable, {}, "未能计算，没有写入结果:\n"},
      {"a missing file",
       {Utf8Path(Path("没有.csv"))},
       ExitUnusable,
       {},
       "未能计算，没有写入结果:\n无法读取 "},
      {"two files",
       {"a.csv", "b.csv"},
       ExitUnusable,
       {},
       "未能计算，没有写入结果:\n输入文件多于一个"},
      {"-o says where",
       {Utf8Path(Path("回路表.csv")), "-o", Utf8Path(Path("结果.csv"))},
       ExitRowErrors,
       {"结果.csv"},
       nullptr},
      {"standard input", {"-"}, ExitRowErrors, {}, nullptr},
  };
  for (const auto& c : cases) {
    const TDesktopRun run = RunFromDesktop(c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    // The expected names are the three written files plus the case's, sorted to match the order
    // Names() gives.
    std::vector<std::string> files = {"图片.csv", "回路表.csv", "空.xlsx"};
    files.insert(files.end(), c.files.begin(), c.files.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Names(), files) << c.name;
    if (c.told == nullptr) {
      EXPECT_EQ(run.told, std::vector<std::string>{}) << c.name;
    } else {
      ASSERT_EQ(run.told.size(), 1u) << c.name;
      // rfind with position 0 returns 0 only when the message starts with the expected prefix.
      EXPECT_EQ(run.told[0].rfind(c.told, 0), 0u) << c.name << ": " << run.told[0];
    }
    // Removing the case's outputs keeps the next case's expected names right.
    for (const std::string& file : c.files) std::filesystem::remove(Path(file));
  }
}

}  // namespace
}  // namespace vd::schedule

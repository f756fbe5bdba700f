// SPDX-License-Identifier: GPL-3.0-or-later
// The program run from Windows' desktop rather than from a command prompt: a schedule dropped
// onto the .exe, opened with it, sent to it, or chosen from the Start menu. The console is then
// the program's own, closed when it ends, so the results go beside the input and the outcome is
// told in a message box:
//
//   ResultName("配电回路表.xlsx", 1) == "配电回路表-电压降.xlsx"
//   ResultName("配电回路表.xlsx", 2) == "配电回路表-电压降 (2).xlsx"
//   ResultBeside(".../配电回路表.csv")   the first of these names that no file has
//   SummaryText(summary, path)          "共 4 个回路\n超过允许压降: 0 个\n有错误的行: 1 行\n..."
//
// The texts are made here on every system; only the dialog, the message box and the question
// whose console it is are Windows' (desktop_win32.cpp), and elsewhere nobody is on a desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/console/program.h"
#include "schedule/engine/schedule.h"

namespace vd::schedule {

// The message boxes' title, and the Start menu's and Send To's entry.
inline constexpr std::string_view DesktopTitle = "电压降批量计算";
// The option of the Start menu's entry: the schedule is chosen in a dialog.
inline constexpr std::string_view ChooseOption = "--choose";

// The name of the results for an input of that file name: "-电压降" before the extension, and
// from the second on the number in brackets. The extension stays, and with it the form that -o
// gives that name (a workbook for .xlsx, else CSV).
std::string ResultName(std::string_view inputName, int number);
// The input's folder and the first ResultName that no file, folder or link has there. Throws
// EFileError when all of the first thousands are taken.
std::filesystem::path ResultBeside(const std::filesystem::path& input);

// The message after a schedule was computed: its circuits, those over the limit, the rows with
// errors and the first few of those, and where the results are.
std::string SummaryText(const TScheduleSummary& summary, std::string_view resultPath);
// The message after a run that failed as a whole, the failure as the console has it.
std::string FailureText(std::string_view failure);

// The outcome told in message boxes.
class TMessageBoxes : public IDesktop {
 public:
  void Computed(const TScheduleSummary& summary, std::string_view resultPath) override;
  void Failed(std::string_view failure) override;
};

// Whether nobody reads the console: on Windows, when no other process shares it (none with an
// error or no console at all, too) and standard output goes to it or nowhere, not to a file or
// a pipe. Never on other systems.
bool NobodyReadsTheConsole();

// The argument ChooseOption replaced by the schedule that the user picks in Windows' open
// dialog. Without the option, and on other systems, the arguments stay as they are (where the
// option is an unknown one).
enum class TChoice { NotAsked, Chosen, Cancelled };
TChoice ChooseInput(std::vector<std::string>& args);

// On Windows a message box with DesktopTitle, an error's icon or an information's; elsewhere
// nothing.
void ShowMessage(std::string_view text, bool failure);

}  // namespace vd::schedule

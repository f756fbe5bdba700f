// SPDX-License-Identifier: GPL-3.0-or-later
// The voltage-drop-schedule command: its options, its files and its exit status.
//
//   voltage-drop-schedule schedule.csv -o results.csv
//   voltage-drop-schedule --delimiter ';' --decimal-symbol , - < schedule.csv
//   voltage-drop-schedule --luminaire 高压钠灯 --cross-section 2.5 --length 100 --load 1000
//
// Exit status: 0 when every row was computed, 1 when a row (or the header) has an error, 2 when
// the input cannot be read at all, the output cannot be written, or an option is wrong.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/engine/schedule.h"

namespace vd::schedule {

inline constexpr int ExitComputed = 0;
inline constexpr int ExitRowErrors = 1;
inline constexpr int ExitUnusable = 2;

// Told the outcome when nobody reads the console (see desktop.h).
class IDesktop {
 public:
  virtual ~IDesktop() = default;
  virtual void Computed(const TScheduleSummary& summary, std::string_view resultPath) = 0;
  virtual void Failed(std::string_view failure) = 0;
};

struct TConsole {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
  std::string localeDecimalSymbol = ".";  // the default of --decimal-symbol
  // When set, a schedule read from a file without -o is written beside it (ResultBeside) and
  // its summary told here; a run that fails as a whole is told here as well as on err.
  IDesktop* desktop = nullptr;
};

// The arguments after the program's name, as UTF-8.
int RunProgram(const std::vector<std::string>& args, TConsole& console);

}  // namespace vd::schedule

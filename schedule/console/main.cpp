// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <optional>

#include "schedule/console/desktop.h"
#include "schedule/console/files.h"
#include "schedule/console/program.h"
#include "text/user_decimal_symbol.h"

int main(int argc, char** argv) {
  vd::schedule::InstallInterruptHandler();
  vd::schedule::UseUtf8Console();
  std::vector<std::string> args = vd::schedule::ProgramArguments(argc, argv);
  const vd::schedule::TChoice choice = vd::schedule::ChooseInput(args);
  if (choice == vd::schedule::TChoice::Cancelled) return vd::schedule::ExitComputed;
  // Chosen in a dialog or dropped onto the program, the results go beside the schedule and the
  // outcome is told in a message box, as the console closes with the program.
  std::optional<vd::schedule::TMessageBoxes> desktop;
  if (choice == vd::schedule::TChoice::Chosen || vd::schedule::NobodyReadsTheConsole()) {
    desktop.emplace();
  }
  const bool errIsTerminal = vd::schedule::StandardErrorIsTerminal();
  std::ostream& out = vd::schedule::StandardOutput();
  vd::schedule::TConsole console{.in = vd::schedule::StandardInput(),
                                 .out = out,
                                 .err = std::cerr,
                                 .errIsTerminal = errIsTerminal,
                                 .localeDecimalSymbol = vd::text::UserDecimalSymbol(),
                                 .desktop = desktop ? &*desktop : nullptr};
  const int status = vd::schedule::RunProgram(args, console);
  out.flush();
  if (out) return status;
  // The program says why when it gives up; else nobody has said it yet.
  if (status != vd::schedule::ExitUnusable) {
    std::cerr << "voltage-drop-schedule: "
              << vd::schedule::CannotWrite(vd::schedule::StandardOutputName,
                                           vd::schedule::ReasonOf(out))
              << '\n';
  }
  return vd::schedule::ExitUnusable;
}

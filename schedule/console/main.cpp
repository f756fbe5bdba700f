// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "schedule/console/files.h"
#include "schedule/console/program.h"
#include "text/user_decimal_symbol.h"

int main(int argc, char** argv) {
  vd::schedule::InstallInterruptHandler();
  vd::schedule::UseUtf8Console();
  const bool errIsTerminal = vd::schedule::StandardErrorIsTerminal();
  std::ostream& out = vd::schedule::StandardOutput();
  vd::schedule::TConsole console{.in = vd::schedule::StandardInput(),
                                 .out = out,
                                 .err = std::cerr,
                                 .errIsTerminal = errIsTerminal,
                                 .localeDecimalSymbol = vd::text::UserDecimalSymbol()};
  const int status = vd::schedule::RunProgram(vd::schedule::ProgramArguments(argc, argv), console);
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

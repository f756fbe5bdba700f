// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "schedule/console/files.h"
#include "schedule/console/program.h"
#include "text/user_decimal_symbol.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The command line as the user typed it, Chinese file names included, whatever the code page.
std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
    arg.resize(arg.size() - 1);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  vd::schedule::InstallInterruptHandler();
  vd::schedule::UseUtf8Console();
#ifdef _WIN32
  const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
  const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
#endif
  std::ostream& out = vd::schedule::StandardOutput();
  vd::schedule::TConsole console{.in = vd::schedule::StandardInput(),
                                 .out = out,
                                 .err = std::cerr,
                                 .errIsTerminal = errIsTerminal,
                                 .localeDecimalSymbol = vd::text::UserDecimalSymbol()};
  const int status = vd::schedule::RunProgram(Arguments(argc, argv), console);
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

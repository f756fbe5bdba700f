// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "schedule/program.h"
#include "text/user_decimal_symbol.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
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
#ifdef _WIN32
  // The data are UTF-8 CSV with CRLF of their own; a console shows UTF-8 text as such.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
  const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
#endif
  std::ios::sync_with_stdio(false);
  vd::schedule::TConsole console{.in = std::cin,
                                 .out = std::cout,
                                 .err = std::cerr,
                                 .errIsTerminal = errIsTerminal,
                                 .localeDecimalSymbol = vd::text::UserDecimalSymbol()};
  const int status = vd::schedule::RunProgram(Arguments(argc, argv), console);
  std::cout.flush();
  return std::cout ? status : vd::schedule::ExitUnusable;
}

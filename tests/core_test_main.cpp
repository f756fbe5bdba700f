// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>

#include <gtest/gtest.h>

namespace {

#ifdef __EMSCRIPTEN__
// Emscripten's C library takes any locale name and keeps the point in all of them.
constexpr bool CLibraryHasCommaLocales = false;
#else
constexpr bool CLibraryHasCommaLocales = true;
#endif

struct TCommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

}  // namespace

// VD_TEST_LOCALE runs the whole suite under another C library locale, and a C++ global locale
// with a decimal comma, to show that the core's reading and formatting never consult either.
// The closing line says that this run was made and passed.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* name = std::getenv("VD_TEST_LOCALE");
  if (name != nullptr && *name == '\0') name = nullptr;
  if (name != nullptr) {
    if (std::setlocale(LC_ALL, name) == nullptr) {
      std::cerr << "locale " << name << " is not installed\n";
      return 1;
    }
    const bool cComma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    if (!cComma && CLibraryHasCommaLocales) {
      std::cerr << "locale " << name << " does not use a decimal comma\n";
      return 1;
    }
    // Unnamed, so the C library's locale stays as set above.
    std::locale::global(std::locale(std::locale::classic(), new TCommaNumpunct));
    std::ostringstream probe;
    probe << 0.5;
    if (probe.str() != "0,5") {
      std::cerr << "the C++ global locale did not take a decimal comma\n";
      return 1;
    }
    std::cout << "running under locale " << name << (cComma ? "" : " (the C library's point kept)")
              << " and a C++ global locale with a decimal comma\n";
  }
  const int failed = RUN_ALL_TESTS();
  if (name != nullptr && failed == 0) std::cout << "passed under locale " << name << "\n";
  return failed;
}

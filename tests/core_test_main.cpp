// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <gtest/gtest.h>

// VD_TEST_LOCALE runs the whole suite under another C library locale, to show that the core's
// reading and formatting never consult it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* name = std::getenv("VD_TEST_LOCALE"); name != nullptr && *name != '\0') {
    if (std::setlocale(LC_ALL, name) == nullptr) {
      std::cerr << "locale " << name << " is not installed\n";
      return 1;
    }
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
      std::cerr << "locale " << name << " does not use a decimal comma\n";
      return 1;
    }
    std::cout << "running under locale " << name << "\n";
  }
  return RUN_ALL_TESTS();
}

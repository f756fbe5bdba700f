// SPDX-License-Identifier: GPL-3.0-or-later
// The field texts both error-box benchmarks show, of about `length` characters: digits, which
// have no break point, right-to-left letters and digits, and Chinese, which breaks anywhere.
#pragma once

#include <string>

namespace vd::bench {

inline constexpr const char* ErrorBoxTextKinds[] = {"digits", "right-to-left", "Chinese"};

inline std::string ErrorBoxMessage(int kind, int length) {
  static const char* const pieces[] = {"7", "\u05D0\u0663", "数"};
  std::string repeated;
  const std::string piece = pieces[kind];
  const int count = kind == 1 ? length / 2 : length;
  for (int i = 0; i < count; ++i) repeated += piece;
  return "'" + repeated + "' is not a valid floating point value.";
}

}  // namespace vd::bench

// SPDX-License-Identifier: GPL-3.0-or-later
// How often a text holds a part, overlapping ones counted: the tests' count of sheets, title
// blocks and cells in a page or a book.
//   Occurrences("<section>a</section><section>", "<section") == 2
#pragma once

#include <cstddef>
#include <string_view>

namespace vd::schedule {

inline std::size_t Occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of message between the schedule page (desktop/web/schedule.js), its worker
// (desktop/web/schedule-worker.js) and the program in the worker (page_main.cpp), named here
// alone. The build writes them into the site as schedule-messages.js, with the numbers of
// TStreamStatus, for both scripts to take:
//   const PageRequest = Object.freeze({decimal: "decimal", run: "run", ...});
//   const PageAnswer = Object.freeze({decimal: "decimal", progress: "progress", ...});
//   const StreamStatus = Object.freeze({Done: 0, Damaged: 1, TooLong: 2});
// The program names an answer as a TPageAnswer, which is checked as it is compiled:
//   Deliver("rows", html);   // compiles
//   Deliver("row", html);    // does not
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace vd::schedule {

// From the page to the worker.
inline constexpr auto PageRequests =
    std::to_array<std::string_view>({"decimal", "run", "view", "rows", "download", "book"});

// From the worker to the page: what the program delivers, and "failure" and "refused", which the
// worker also sends of itself when the program fails.
inline constexpr auto PageAnswers =
    std::to_array<std::string_view>({"decimal", "progress", "summary", "table", "view", "rows",
                                     "done", "part", "csv", "xlsx", "book", "failure", "refused"});

class TPageAnswer {
 public:
  // Implicit, from the kind's text; a text that is not one of PageAnswers is no constant
  // expression, and so no program.
  consteval TPageAnswer(const char* kind) : kind_(kind) {
    if (std::find(PageAnswers.begin(), PageAnswers.end(), kind) == PageAnswers.end())
      throw "not a kind of answer";
  }

  const char* Kind() const { return kind_; }

 private:
  const char* kind_;
};

}  // namespace vd::schedule

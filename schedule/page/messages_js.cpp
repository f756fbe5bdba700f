// SPDX-License-Identifier: GPL-3.0-or-later
// Run under Node at build time: writes the site's schedule-messages.js from messages.h and
// TStreamStatus, so that the schedule page's scripts take the kinds and the numbers that the
// program itself uses.
//   node schedule-page-messages.js site/schedule-messages.js
#include <fstream>
#include <iostream>
#include <string_view>
#include <utility>

#include "schedule/formats/deflate_browser.h"
#include "schedule/page/messages.h"

namespace {

using vd::schedule::TStreamStatus;

void WriteKinds(std::ostream& out, std::string_view name, const auto& kinds) {
  out << "const " << name << " = Object.freeze({\n";
  for (const std::string_view kind : kinds) out << "  " << kind << ": \"" << kind << "\",\n";
  out << "});\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: schedule-page-messages OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// SPDX-License-Identifier: GPL-3.0-or-later\n"
         "// Written by the build from schedule/page/messages.h and TStreamStatus in\n"
         "// schedule/formats/deflate_browser.h.\n"
         "\"use strict\";\n";
  WriteKinds(out, "PageRequest", vd::schedule::PageRequests);
  WriteKinds(out, "PageAnswer", vd::schedule::PageAnswers);
  out << "const StreamStatus = Object.freeze({\n";
  for (const auto& [name, status] :
       {std::pair{"Done", TStreamStatus::Done}, std::pair{"Damaged", TStreamStatus::Damaged},
        std::pair{"TooLong", TStreamStatus::TooLong}}) {
    out << "  " << name << ": " << static_cast<int>(status) << ",\n";
  }
  out << "});\n";
  out.close();
  if (!out) {
    std::cerr << "schedule-page-messages: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

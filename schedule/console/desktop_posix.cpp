// SPDX-License-Identifier: GPL-3.0-or-later
// A program started on Linux has its terminal, or its output goes where it was sent.
#include "schedule/console/desktop.h"

namespace vd::schedule {

bool NobodyReadsTheConsole() {
  return false;
}

TChoice ChooseInput(std::vector<std::string>&) {
  return TChoice::NotAsked;
}

void ShowMessage(std::string_view, bool) {}

}  // namespace vd::schedule

// SPDX-License-Identifier: GPL-3.0-or-later
// The null backend's dialogs: each one asked for is recorded, with the message as the program
// gave it, and Show returns at once, as if the user had pressed OK.
//
//   Application().ShowMessage("线路长度未知！");
//   NullDialogLog().back().text == "线路长度未知！"
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vd::platform {

struct TNullDialog {
  TDialogKind kind;
  std::string caption;
  std::string text;
  bool operator==(const TNullDialog&) const = default;
};

std::vector<TNullDialog>& NullDialogLog();

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/null/dialogs.h"

#include <memory>

namespace vd::platform {
namespace {

class TNullDialogs : public IDialogs {
 public:
  void Show(TDialogKind kind, std::string_view caption, std::string_view text) override {
    NullDialogLog().push_back({kind, std::string(caption), std::string(text)});
  }
};

}  // namespace

std::vector<TNullDialog>& NullDialogLog() {
  // A function-local static, made on the first call and then shared by every TNullDialogs for the
  // rest of the run, so entries keep piling up; nothing here ever clears it.
  static std::vector<TNullDialog> log;
  return log;
}

std::unique_ptr<IDialogs> NativeDialogs() {
  return std::make_unique<TNullDialogs>();
}

}  // namespace vd::platform

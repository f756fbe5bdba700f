// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/guard.h"

#include "platform/application.h"
#include "text/message_text.h"

namespace vd::platform {

std::string ErrorBoxTextOf(const std::exception& failure) {
  const auto* own = dynamic_cast<const Exception*>(&failure);
  return text::ErrorBoxText(own != nullptr ? own->Message() : std::string(failure.what()));
}

void ReportCurrentFailure() {
  TApplication* application = TApplication::Instance();
  try {
    throw;
  } catch (const std::exception& failure) {
    if (application != nullptr) application->HandleException(failure);
  } catch (...) {
    if (application != nullptr) application->HandleException(EUnknownFailure());
  }
}

void RunGuarded(const std::function<void()>& handler) {
  Guarded(0, [&] {
    handler();
    return 0;
  });
}

}  // namespace vd::platform

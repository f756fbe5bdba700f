// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/guard.h"

#include <utility>

#include "core/contract.h"
#include "text/message_text.h"

namespace vd::platform {
namespace {

// A function-local static, built on first use, so it exists whenever a reporter is set or read.
TFailureReporter& Reporter() {
  static TFailureReporter reporter;
  return reporter;
}

}  // namespace

std::string ErrorBoxTextOf(const std::exception& failure) {
  // The core's own exceptions supply Message(); any other std::exception supplies what().
  const auto* own = dynamic_cast<const Exception*>(&failure);
  return text::ErrorBoxText(own != nullptr ? own->Message() : std::string(failure.what()));
}

void SetFailureReporter(TFailureReporter reporter) {
  Reporter() = std::move(reporter);
}

void ReportCurrentFailure() {
  VD_EXPECTS(std::current_exception() != nullptr);
  // A copy, so that a reporter replaced while it reports finishes its own report.
  const TFailureReporter report = Reporter();
  try {
    // Rethrows the exception being handled so that the catch clauses can sort it by type.
    throw;
  } catch (const std::exception& failure) {
    // An empty reporter drops the failure.
    if (report) report(failure);
  } catch (...) {
    if (report) report(EUnknownFailure());
  }
}

void RunGuarded(const std::function<void()>& handler) {
  // The int fallback 0 only fits Guarded's signature and is discarded.
  Guarded(0, [&] {
    handler();
    return 0;
  });
}

}  // namespace vd::platform

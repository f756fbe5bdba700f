// SPDX-License-Identifier: GPL-3.0-or-later
// No exception may unwind through a toolkit's code: every event handler and every callback from
// the system runs guarded, and a failure it raises goes to the failure reporter, after which the
// event ends normally. The reporter is the application's error box: the application registers
// it when it is made and takes it back when it ends; with none registered a failure is dropped.
//
//   SetFailureReporter([this](const std::exception& e) { HandleException(e); });
//   RunGuarded([] { throw vd::EZeroDivide(); });  // the box: "Floating point division by zero."
//   return Guarded<LRESULT>(0, [&] { return form->Handle(message, wParam, lParam); });
//   SetFailureReporter(nullptr);                  // from here on, failures are dropped
//
// A failure that is not a std::exception is reported as EUnknownFailure.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "core/failures.h"

namespace vd::platform {

class EUnknownFailure : public Exception {
 public:
  EUnknownFailure() : Exception("Unknown failure") {}
};

// The error box's text: the failure's message, whole, by the rule of ErrorBoxText.
std::string ErrorBoxTextOf(const std::exception& failure);

using TFailureReporter = std::function<void(const std::exception& failure)>;
// Replaces the reporter; an empty one leaves failures unreported.
void SetFailureReporter(TFailureReporter reporter);

// Hands the failure being handled to the reporter; call only inside a catch.
void ReportCurrentFailure();

void RunGuarded(const std::function<void()>& handler);

// A callback's body: what it returns, or fallback after reporting a failure.
template <class Result, class Body>
Result Guarded(Result fallback, Body&& body) {
  try {
    return body();
  } catch (...) {
    ReportCurrentFailure();
  }
  return fallback;
}

}  // namespace vd::platform

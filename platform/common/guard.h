// SPDX-License-Identifier: GPL-3.0-or-later
// No exception may unwind through a toolkit's code: every event handler and every callback from
// the system runs guarded, and a failure it raises is reported by the application's error box,
// after which the event ends normally.
//
//   RunGuarded([] { throw vd::EZeroDivide(); });   // the error box: "Floating point division by zero."
//   return Guarded<LRESULT>(0, [&] { return form->Handle(message, wParam, lParam); });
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

// Hands the failure being handled to the application; call only inside a catch.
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

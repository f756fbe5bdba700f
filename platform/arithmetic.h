// SPDX-License-Identifier: GPL-3.0-or-later
// The floating-point mode the whole run keeps, set first thing at start-up: extended precision,
// rounding to nearest, ties to even. The core tests for the faults explicitly, so nothing traps.
//
//   int main(int argc, char** argv) {
//     vd::platform::SetArithmeticMode();
//     vd::platform::TApplication application(argc, argv);
//     ...
#pragma once

namespace vd::platform {

void SetArithmeticMode();

}  // namespace vd::platform

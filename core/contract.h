// SPDX-License-Identifier: GPL-3.0-or-later
// A precondition that a caller can break, checked in the builds with the tests (VD_CONTRACTS):
// a broken one says where and what on standard error and aborts, so that a test fails loudly
// rather than reading past an array or going on with a wrong state. Elsewhere it costs nothing
// and evaluates nothing.
//
//   VD_EXPECTS(index < items_.size());
//       "platform/controls.cpp:97: precondition broken: index < items_.size()", then abort
#pragma once

#if VD_CONTRACTS
#include <cstdio>
#include <cstdlib>

namespace vd {
[[noreturn]] inline void ContractBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: precondition broken: %s\n", file, line, condition);
  std::abort();
}
}  // namespace vd

#define VD_EXPECTS(condition) \
  ((condition) ? static_cast<void>(0) : ::vd::ContractBroken(#condition, __FILE__, __LINE__))
#else
// Never evaluated, but still a use of what the condition names, so that a function only a check
// calls is no unused function.
#define VD_EXPECTS(condition) static_cast<void>(false && (condition))
#endif

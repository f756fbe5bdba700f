// SPDX-License-Identifier: GPL-3.0-or-later
// A form's tab stops in their tab order: by their order numbers, equal numbers in the order the
// stops were added; a control with order -1 is no stop. Next wraps at both ends, and asks for
// at least one stop (Empty() says whether there is one).
//
//   order.Add(2, b); order.Add(0, a); order.Add(-1, label);  // Stops() == {a, b}
//   order.Next([&](auto s) { return s == b; }, true) == a
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/contract.h"

namespace vd::platform {

template <class Stop>
class TTabOrder {
 public:
  void Add(int order, Stop stop) {
    if (order < 0) return;
    entries_.emplace_back(order, stop);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  std::vector<Stop> Stops() const {
    std::vector<Stop> stops;
    for (const auto& entry : entries_) stops.push_back(entry.second);
    return stops;
  }

  // The stop after (or before) the one that has the focus; the first (or last) when none has it.
  template <class HasFocus>
  Stop Next(HasFocus hasFocus, bool forward) const {
    VD_EXPECTS(!entries_.empty());
    const std::size_t count = entries_.size();
    std::size_t next = forward ? 0 : count - 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (!hasFocus(entries_[i].second)) continue;
      next = forward ? (i + 1) % count : (i + count - 1) % count;
      break;
    }
    return entries_[next].second;
  }

  bool Empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<int, Stop>> entries_;
};

}  // namespace vd::platform

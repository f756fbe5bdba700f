// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/column.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <tuple>

namespace vd::platform {
namespace {

// Vertical spans must overlap strictly, so a box whose bottom edge equals another's top is not on
// the same line.
bool SameLine(const TBounds& a, const TBounds& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

// The right edge is exclusive: left + width is the first pixel past the box.
int Right(const TBounds& b) {
  return b.left + b.width;
}

// Containment is tested only horizontally; vertically the inner box need only share a line with
// the outer.
bool Inside(const TBounds& inner, const TBounds& outer) {
  return SameLine(inner, outer) && inner.left >= outer.left && Right(inner) <= Right(outer);
}

// Where an item goes: its stop (or -1 for the trailing rows), then its row within the stop's
// rows (0 is the stop's own), then its position in that row.
struct TKey {
  // INT_MAX sorts the trailing rows after every stop's rank.
  int stopRank = INT_MAX;
  // 0 is the stop's own row; 1 + top puts rows after it, and trailing rows use top alone.
  int line = 0;
  // Within a stop's row: 0 for its caption, 1 for the stop, 2 for a unit to its right.
  int within = 0;
  int left = 0;
  // The item's own index breaks any remaining tie, so the order is total.
  std::size_t index = 0;
  auto Tie() const { return std::tie(stopRank, line, within, left, index); }
};

bool Overlap(const TBounds& a, const TBounds& b) {
  return a.left < Right(b) && b.left < Right(a);
}

// Stops are stable-sorted by tab order, so equal numbers keep item order. A read-only field that
// finds a stop above it leaves the top level and is emitted right after that stop, depth first, so
// a field under a field under a stop follows both.
std::vector<std::size_t> StopsInOrderOfUse(std::span<const TColumnItem> items) {
  std::vector<std::size_t> byTab;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].tabOrder >= 0) byTab.push_back(i);
  }
  std::stable_sort(byTab.begin(), byTab.end(), [&](std::size_t a, std::size_t b) {
    return items[a].tabOrder < items[b].tabOrder;
  });

  // A read-only field's stop above it; those under one stop follow it from the top down.
  std::vector<std::vector<std::size_t>> under(items.size());
  std::vector<bool> follows(items.size(), false);
  for (std::size_t s : byTab) {
    const TBounds& b = items[s].bounds;
    if (items[s].kind != TStopKind::ReadOnlyField) continue;
    int above = -1;
    for (std::size_t t : byTab) {
      const TBounds& a = items[t].bounds;
      // Skips the field itself, stops with no horizontal overlap, and any stop whose bottom
      // reaches below the field's top.
      if (t == s || !Overlap(a, b) || a.top + a.height > b.top) continue;
      // The greatest top wins, which is the nearest stop above; on equal tops the first in tab
      // order is kept.
      if (above < 0 || a.top > items[above].bounds.top) above = static_cast<int>(t);
    }
    if (above < 0) continue;
    under[above].push_back(s);
    follows[s] = true;
  }
  for (auto& list : under) {
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      return items[a].bounds.top < items[b].bounds.top;
    });
  }

  std::vector<std::size_t> order;
  // The lambda passes itself in as self, because a lambda cannot name itself to recurse.
  const auto take = [&](std::size_t s, const auto& self) -> void {
    order.push_back(s);
    for (std::size_t t : under[s]) self(t, self);
  };
  // Two passes: every top-level stop that is not an action, then the actions, each followed by its
  // followers.
  for (const bool actions : {false, true}) {
    for (std::size_t s : byTab) {
      if (!follows[s] && (items[s].kind == TStopKind::Action) == actions) take(s, take);
    }
  }
  return order;
}

}  // namespace

std::vector<TColumnPlace> OneColumn(std::span<const TColumnItem> items) {
  const std::size_t count = items.size();
  const std::vector<std::size_t> stops = StopsInOrderOfUse(items);
  // -1 marks an item that is not a tab stop.
  std::vector<int> rank(count, -1);
  for (std::size_t r = 0; r < stops.size(); ++r) rank[stops[r]] = static_cast<int>(r);

  std::vector<TColumnPlace> places(count);
  std::vector<TKey> keys(count);
  std::vector<int> host(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    const TColumnItem& item = items[i];
    TKey& key = keys[i];
    if (rank[i] >= 0) {
      key = {rank[i], 0, 1, item.bounds.left, i};
      continue;
    }
    // A caption whose named control is a stop sits just before that stop in its row; a name out of
    // range or naming a non-stop falls through to the rules below.
    const int named = item.focusControl;
    if (named >= 0 && static_cast<std::size_t>(named) < count && rank[named] >= 0) {
      key = {rank[named], 0, 0, item.bounds.left, i};
      continue;
    }
    // The first other non-stop whose box contains this one on its line hosts it; two boxes that
    // contain each other, such as equal bounds, host neither.
    for (std::size_t j = 0; j < count; ++j) {
      if (j != i && rank[j] < 0 && Inside(item.bounds, items[j].bounds) &&
          !Inside(items[j].bounds, item.bounds)) {
        host[i] = static_cast<int>(j);
        break;
      }
    }
    if (host[i] >= 0) continue;
    int before = -1;
    int after = -1;
    for (std::size_t s : stops) {
      const TBounds& b = items[s].bounds;
      if (!SameLine(b, item.bounds)) continue;
      // before is the stop ending at or left of the item with the rightmost right edge; after is
      // the stop starting at or right of it with the leftmost left edge.
      if (Right(b) <= item.bounds.left && (before < 0 || Right(b) > Right(items[before].bounds))) {
        before = static_cast<int>(s);
      }
      if (b.left >= Right(item.bounds) && (after < 0 || b.left < items[after].bounds.left)) {
        after = static_cast<int>(s);
      }
    }
    if (before >= 0) {
      key = {rank[before], 0, 2, item.bounds.left, i};
    } else if (after >= 0) {
      // For Button1 at top 336 with Label7 also at top 336, the key is {rank of Button1, 337, 0,
      // left}, a row after the button's own row 0.
      key = {rank[after], 1 + item.bounds.top, 0, item.bounds.left, i};
    } else {
      key = {INT_MAX, item.bounds.top, 0, item.bounds.left, i};
    }
  }

  // A set-in label takes its host's place and sorts right behind it.
  for (std::size_t i = 0; i < count; ++i) {
    if (host[i] < 0) continue;
    const TColumnItem& other = items[host[i]];
    // Copying the whole key, index included, makes it equal to the host's, so only the overlay
    // flag puts the label right behind its host; several overlays on one host keep item order
    // through the stable sort.
    keys[i] = keys[host[i]];
    places[i].overlay = true;
    // A label at left 45, top 2 in a host {10, 5, 40, 20} gets dx 45 - 50 = -5 and dy 2 - 5 = -3.
    places[i].dx = items[i].bounds.left - Right(other.bounds);
    places[i].dy = items[i].bounds.top - other.bounds.top;
  }

  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::make_tuple(keys[a].Tie(), places[a].overlay) <
           std::make_tuple(keys[b].Tie(), places[b].overlay);
  });
  for (std::size_t s = 0; s < count; ++s) {
    const std::size_t i = order[s];
    places[i].sequence = static_cast<int>(s);
    if (s == 0) {
      places[i].startsRow = true;
      continue;
    }
    const TKey& previous = keys[order[s - 1]];
    places[i].startsRow = !places[i].overlay &&
                          (keys[i].stopRank != previous.stopRank || keys[i].line != previous.line);
  }
  return places;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box's completion: typing completes to the first item that the typed text begins,
// ignoring case, which becomes the selected item, its tail after the typed text highlighted.
// Nothing typed, or a text that begins no item, completes nothing (-1). The backend supplies its
// strings and its case-insensitive comparison, the one thing platforms do differently.
//
//   CompletedItem(items {"1.5", "120"}, "1") == 0      CompletedItem(.., "12") == 1
//   CompletedItem(items {"Alpha", "alps"}, "alp") == 0   CompletedItem(.., "") == -1
#pragma once

namespace vd::platform {

// How many rows a combo box's dropped list shows before it scrolls.
inline constexpr int DroppedRows = 8;

template <class Text, class ItemAt, class BeginsIgnoringCase>
int CompletedItem(int count, ItemAt itemAt, const Text& typed, BeginsIgnoringCase begins) {
  if (typed.size() == 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (begins(itemAt(i), typed)) return i;
  }
  return -1;
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The layout in one column, for a screen narrower than the form: the tab stops in the order of
// use, each with the labels that belong to it, in rows.
//   - the stops in tab order, except that a read-only field follows the stop it stands under in
//     its column (the nearest above whose span overlaps its own): it shows what that stop chose;
//   - an action (a button) goes after every other stop, so that it is pressed once the fields
//     above it are filled in, and what it shows stands under it;
//   - a caption stands before the control it names (its focus control), in the same row;
//   - a label inside another label's box (a raised exponent) follows that label, offset by
//     where it stands against the other's right edge and top;
//   - another label joins the nearest tab stop on its line to its left, in the stop's row
//     (a unit); failing that, the nearest on its line to its right, in rows of its own after
//     the stop, a row for each line (results beside a button stand under it);
//   - labels on no tab stop's line come last, a row for each line, left to right.
// "On its line" means the vertical spans overlap.
//
//   Label1 "灯具类型" captions ComboBox1: rows {Label1, ComboBox1}, ...
//   Edit5, read-only under Edit4 but late in tab order: rows ..., {Edit4}, {Label19, Edit5}, ...
//   Button1 at 520,336 with Label7, Label10 at 336: rows ..., {Button1}, {Label7, Label10}, ...
#pragma once

#include <span>
#include <vector>

#include "platform/common/scaling.h"

namespace vd::platform {

enum class TStopKind { Field, ReadOnlyField, Action };

struct TColumnItem {
  TBounds bounds;
  int tabOrder = -1;                  // -1: not a tab stop
  int focusControl = -1;              // a caption: the index of the control it names
  TStopKind kind = TStopKind::Field;  // a tab stop's
};

struct TColumnPlace {
  int sequence = 0;        // the item's place in the column, 0 first
  bool startsRow = false;  // a new row begins with this item
  // A label set into another: its offset from the other's right edge and top edge.
  bool overlay = false;
  int dx = 0;
  int dy = 0;
};

// One place per item, in the items' order.
std::vector<TColumnPlace> OneColumn(std::span<const TColumnItem> items);

}  // namespace vd::platform

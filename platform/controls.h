// SPDX-License-Identifier: GPL-3.0-or-later
// The standard controls as the window uses them. Texts cross this boundary as UTF-8
// std::string; events are plain callbacks (TNotifyEvent) that run guarded, so a failure they
// raise reaches the application's error box. TWinControl is a control that takes the focus.
//
// TLabel: one line, opaque in its parent's background, sized to its text and font with its
//   left edge kept; an empty label is one space wide. A caption names the control it describes
//   with SetFocusControl, which is how a screen reader learns the control's name.
// TEdit: single line; Tab into it selects all; read-only refuses typing but takes the focus;
//   OnChange fires once for every real change of the text, typed or set, before SetText returns,
//   and not when set to the text it holds; Enter does nothing.
// Edits and the combo boxes' edit parts take texts of any length.
// TComboBox: editable, items in insertion order, at most 8 rows dropped, typed text never
//   becomes an item. Typing completes to the first item the text begins (case-insensitive),
//   selects it and highlights the completed tail; Backspace and Delete leave position -1, and
//   Backspace fires OnChange even with nothing to delete. Text set by the program or chosen from
//   the list shows from its first character.
//   OnChange fires on every change of the selected item and every edit of the text, after the
//   position is updated.
// TButton: mouse, Enter or Space clicks; Left/Up and Right/Down move the focus along the tab
//   order; never a default or cancel button.
#pragma once

#if defined(VD_PLATFORM_WIN32)
#include "platform/win32/controls.h"
#else
#include "platform/qt/controls.h"
#endif

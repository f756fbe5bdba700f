// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout: the form and its 38 controls in creation order (also their stacking
// order), each with the properties it is made with.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "platform/form.h"
#include "ui/zidazar.h"

using TControlField = std::variant<TForm1::TLabel * TForm1::*, TForm1::TEdit * TForm1::*,
                                   TForm1::TComboBox * TForm1::*, TForm1::TButton * TForm1::*>;
// The control that a caption describes: none, an edit or a combo box.
using TFocusField =
    std::variant<std::monostate, TForm1::TEdit * TForm1::*, TForm1::TComboBox * TForm1::*>;
using THandler = void (TForm1::*)();

struct TLayoutEntry {
  TControlField field;  // also says the control's kind
  vd::platform::TControlProps props;
  THandler handler = nullptr;  // change event, or click for the button
  TFocusField focusControl = {};
  std::string_view accessiblePrefix = {};
};

const vd::platform::TFormProps& Form1Props();
std::span<const TLayoutEntry> Form1Layout();

// SPDX-License-Identifier: GPL-3.0-or-later
// What a layout stores for the form and for each control, as plain data that a platform's form
// is made from. Bounds are pixels at 96 pixels per inch; a font height is a (negative) character
// height in pixels.
//
//   constexpr TControlProps edit{"Edit1", {152, 120, 58, 24}, "", {"MS Sans Serif", -13,
//                                clFuchsia}, clCaptionText, false, false, 1};
#pragma once

#include <optional>
#include <string_view>

#include "platform/colours.h"

namespace vd::platform {

struct TBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TBounds&) const = default;
};

struct TFontSpec {
  std::string_view name = {};
  int height = 0;
  TColor colour = clWindowText;
};

struct TFormProps {
  TBounds bounds = {};  // outer size, frame and title bar included
  std::string_view caption = {};
  TFontSpec font = {};
  TColor colour = clBtnFace;
};

// What an edit takes, for a screen keyboard to offer: a decimal number in the decimal symbol of
// the day ("0.44"), or a whole number ("100").
enum class TFieldText { Any, Decimal, WholeNumber };

struct TControlProps {
  std::string_view name = {};
  TBounds bounds = {};
  std::string_view text = {};
  TFontSpec font = {};
  std::optional<TColor> background =
      std::nullopt;  // edits and combo boxes; clWindow when not stored
  bool readOnly = false;
  bool centred = false;
  int tabOrder = -1;  // -1: not a tab stop
  TFieldText accepts = TFieldText::Any;
};

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// What every platform's form does the same way: the layout's scaling, placing each control with
// its font, colours and text, and the tab order; it implements INativeForm. A backend's form
// derives from TFormFront<itself, its tab stop type> and supplies the primitives:
//   NewLabel(), NewEdit(readOnly), NewComboBox(), NewButton()   create a native control
//   Place(control, props, placement)   name it, give it its font and its bounds
//   TextHeight(face, pixelHeight)      the height of a line of text in that font
//   ChainTabStops(stops)               makes the sorted stops the form's tab order
//
//   CreateEdit({"Edit1", {152, 120, 58, 24}, "", {"MS Sans Serif", -13, clFuchsia},
//               clCaptionText, false, false, 1})   // the second tab stop, 58 x 24 at 96 dpi
#pragma once

#include <string>
#include <string_view>

#include "platform/form.h"
#include "platform/layout.h"
#include "platform/scaling.h"
#include "platform/tab_order.h"

namespace vd::platform {

template <class Form, class Stop>
class TFormFront : public INativeForm {
 public:
  const TScale& Scale() const override { return scale_; }

  TLabel* CreateLabel(const TControlProps& props) override {
    auto* label = Self().NewLabel();
    Self().Place(*label, props, Placement(props, false));
    label->SetFontColor(props.font.colour);
    label->SetCentred(props.centred);
    label->SetCaption(props.text);
    return label;
  }

  TEdit* CreateEdit(const TControlProps& props) override {
    auto* edit = Self().NewEdit(props.readOnly);
    Self().Place(*edit, props, Placement(props, true));
    edit->SetColors(props.font.colour, props.background.value_or(clWindow));
    edit->SetText(props.text);
    tabOrder_.Add(props.tabOrder, edit);
    return edit;
  }

  TComboBox* CreateComboBox(const TControlProps& props) override {
    auto* combo = Self().NewComboBox();
    Self().Place(*combo, props, Placement(props, true));
    combo->SetColors(props.font.colour, props.background.value_or(clWindow));
    combo->SetText(props.text);
    tabOrder_.Add(props.tabOrder, combo);
    return combo;
  }

  TButton* CreateButton(const TControlProps& props) override {
    auto* button = Self().NewButton();
    Self().Place(*button, props, Placement(props, false));
    button->SetFontColor(props.font.colour);
    button->SetCaption(props.text);
    tabOrder_.Add(props.tabOrder, button);
    return button;
  }

  // Chains the tab stops by their tab order; the first one has the focus.
  void ApplyTabOrder() override { Self().ChainTabStops(tabOrder_.Stops()); }

 protected:
  // Works out the scaling from the screen's resolution and the window's font.
  void ScaleFor(int screenDpi, const TFontSpec& windowFont) {
    scale_ = LayoutScale(screenDpi, [&](int height) {
      return Self().TextHeight(windowFont.name, height);
    });
  }

  const TTabOrder<Stop>& TabOrder() const { return tabOrder_; }

 private:
  Form& Self() { return static_cast<Form&>(*this); }

  TPlacement Placement(const TControlProps& props, bool heightFollowsFont) {
    return PlaceScaled(props.bounds, props.font.height, scale_, heightFollowsFont,
                       [&](int height) { return Self().TextHeight(props.font.name, height); });
  }

  TScale scale_;
  TTabOrder<Stop> tabOrder_;
};

}  // namespace vd::platform

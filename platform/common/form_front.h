// SPDX-License-Identifier: GPL-3.0-or-later
// What every platform's form does the same way: the layout's scaling, placing each control with
// its font, colours and text, and the tab order; it implements INativeForm. A backend's form
// derives from TFormFront<itself, its tab stop type> and supplies the primitives:
//   NewLabel(), NewEdit(readOnly), NewComboBox(), NewButton()   create a native control
//   Place(control, props, placement)   name it, give it its font and its bounds
//   TextHeight(face, pixelHeight)      the height of a line of text in that font
//   ChainTabStops(stops)               makes the sorted stops the form's tab order
// and may hide Creating(props), told of each control before its New* is called.
//
//   CreateEdit({"Edit1", {152, 120, 58, 24}, "", {"MS Sans Serif", -13, clFuchsia},
//               clCaptionText, false, false, 1})   // the second tab stop, 58 x 24 at 96 dpi
#pragma once

#include <string>
#include <string_view>

#include "platform/common/scaling.h"
#include "platform/common/tab_order.h"
#include "platform/form.h"
#include "platform/layout.h"

namespace vd::platform {

template <class Form, class Stop>
class TFormFront : public INativeForm {
 public:
  TLabel* CreateLabel(const TControlProps& props) override {
    Self().Creating(props);
    auto* label = Self().NewLabel();
    Self().Place(*label, props, Placement(props, false));
    label->SetFontColor(props.font.colour);
    label->SetCentred(props.centred);
    label->SetCaption(props.text);
    return label;
  }

  TEdit* CreateEdit(const TControlProps& props) override {
    Self().Creating(props);
    return PlaceField(Self().NewEdit(props.readOnly), props);
  }

  TComboBox* CreateComboBox(const TControlProps& props) override {
    Self().Creating(props);
    return PlaceField(Self().NewComboBox(), props);
  }

  TButton* CreateButton(const TControlProps& props) override {
    Self().Creating(props);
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
  void Creating(const TControlProps&) {}

  // Works out the scaling from the screen's resolution and the window's font.
  void ScaleFor(int screenDpi, const TFontSpec& windowFont) {
    scale_ = LayoutScale(screenDpi,
                         [&](int height) { return Self().TextHeight(windowFont.name, height); });
  }

  const TScale& Scale() const { return scale_; }
  const TTabOrder<Stop>& TabOrder() const { return tabOrder_; }

 private:
  Form& Self() { return static_cast<Form&>(*this); }

  // An edit and a combo box: their height follows their font, and both are tab stops.
  template <class TField>
  TField* PlaceField(TField* field, const TControlProps& props) {
    Self().Place(*field, props, Placement(props, true));
    field->SetColors(props.font.colour, props.background.value_or(clWindow));
    field->SetText(props.text);
    tabOrder_.Add(props.tabOrder, field);
    return field;
  }

  TPlacement Placement(const TControlProps& props, bool heightFollowsFont) {
    return PlaceScaled(props.bounds, props.font.height, scale_, heightFollowsFont,
                       [&](int height) { return Self().TextHeight(props.font.name, height); });
  }

  TScale scale_;
  TTabOrder<Stop> tabOrder_;
};

}  // namespace vd::platform

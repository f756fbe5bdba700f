// SPDX-License-Identifier: GPL-3.0-or-later
// The null backend's form: it keeps its controls in creation order, knows which tab stop has the
// focus, and hands the input to it; Tab and Shift+Tab walk the tab order, wrapping.
//
//   TNullForm& form = Native(form1);
//   form.Find("Edit1")             // the control of that layout name
//   form.Focused()->name == "ComboBox1" once the tab order is applied
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/common/form_front.h"
#include "platform/null/controls.h"

namespace vd::platform {

class TNullForm : public TFormFront<TNullForm, TNullStop*> {
 public:
  explicit TNullForm(const TFormProps& props) : props_(props) { ScaleFor(DesignDpi, props.font); }

  const TFormProps& Props() const { return props_; }
  bool Shown() const { return shown_; }
  void Show() { shown_ = true; }
  const std::vector<std::unique_ptr<TNullControl>>& Controls() const { return controls_; }
  TNullControl* Find(std::string_view name) const;

  TNullStop* Focused() const { return focus_; }
  // As a click into the control; Tab selects an edit's whole text as well.
  void Focus(TNullStop* stop, bool byTab = false);
  void SelectNext(bool forward);
  void Type(std::string_view text);
  void Paste(std::string_view text);
  void Press(TNullKey key);

 private:
  friend class TFormFront<TNullForm, TNullStop*>;
  template <class Control>
  Control* Own(std::unique_ptr<Control> control) {
    Control* owned = control.get();
    controls_.push_back(std::move(control));
    return owned;
  }
  TNullLabel* NewLabel() { return Own(std::make_unique<TNullLabel>()); }
  TNullEdit* NewEdit(bool readOnly) { return Own(std::make_unique<TNullEdit>(*this, readOnly)); }
  TNullComboBox* NewComboBox() { return Own(std::make_unique<TNullComboBox>(*this)); }
  TNullButton* NewButton() { return Own(std::make_unique<TNullButton>(*this)); }
  void Place(TNullControl& control, const TControlProps& props, const TPlacement& placement);
  int TextHeight(std::string_view, int height) const { return NullTextExtent("0", height).height; }
  void ChainTabStops(const std::vector<TNullStop*>& stops);

  TFormProps props_;
  bool shown_ = false;
  std::vector<std::unique_ptr<TNullControl>> controls_;
  TNullStop* focus_ = nullptr;
};

inline TNullForm& Native(const TForm& form) {
  return static_cast<TNullForm&>(form.Native());
}

}  // namespace vd::platform

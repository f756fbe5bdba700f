// SPDX-License-Identifier: GPL-3.0-or-later
// The form in the page: a panel with the window's caption over its client area, which holds
// the controls. Where the page is at least as wide as the window, every control stands at its
// layout rectangle; on a narrower screen the same elements stand in one column
// (platform/common/column.h). The stylesheet chooses between the two from the values set here.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/common/form_front.h"
#include "platform/layout.h"
#include "platform/web/controls.h"

namespace vd::platform {

class TWebForm : public TFormFront<TWebForm, TWebStop*> {
 public:
  explicit TWebForm(const TFormProps& props);

  val Element() const { return window_; }
  // Shows the form, the first tab stop focused unless a control of the page's markup has the
  // focus already.
  void Show();

 private:
  friend class TFormFront<TWebForm, TWebStop*>;
  struct TPlaced {
    TWebControl* control;
    TBounds bounds;
    int tabOrder;
  };

  // Adopting the page's markup, the next New* takes the element of this name.
  void Creating(const TControlProps& props) { next_ = props.name; }
  TWebLabel* NewLabel() {
    return Adopt(std::make_unique<TWebLabel>(NextElement("span", "vd-control vd-label")));
  }
  TWebEdit* NewEdit(bool readOnly) {
    return Adopt(std::make_unique<TWebEdit>(NextElement("input", "vd-control vd-edit"), readOnly));
  }
  TWebComboBox* NewComboBox() {
    return Adopt(std::make_unique<TWebComboBox>(NextElement("div", "vd-control vd-combo")));
  }
  TWebButton* NewButton() {
    return Adopt(std::make_unique<TWebButton>(NextElement("button", "vd-control vd-button")));
  }
  void Place(TWebControl& control, const TControlProps& props, const TPlacement& placement);
  int TextHeight(std::string_view face, int height) const;
  void ChainTabStops(const std::vector<TWebStop*>& stops);

  // The element of the control about to be made: the page's, or a new one.
  val NextElement(std::string_view tag, std::string_view className) const;
  template <class Control>
  Control* Adopt(std::unique_ptr<Control> control) {
    Control* adopted = control.get();
    if (!Adopting()) client_.call<void>("append", adopted->Element());
    controls_.push_back(std::move(control));
    return adopted;
  }
  void ArrangeInOneColumn();
  void KeyDown(const val& event);

  val window_;
  val client_;
  std::vector<std::unique_ptr<TWebControl>> controls_;
  std::vector<TPlaced> placed_;
  TWebStop* first_ = nullptr;
  std::string_view next_;
};

inline TWebForm& Native(const TForm& form) {
  return static_cast<TWebForm&>(form.Native());
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/null/form.h"

namespace vd::platform {

// Searches in creation order: the first control with that name wins, and nullptr comes back when
// none matches.
TNullControl* TNullForm::Find(std::string_view name) const {
  for (const auto& control : controls_) {
    if (control->name == name) return control.get();
  }
  return nullptr;
}

void TNullForm::Place(TNullControl& control, const TControlProps& props,
                      const TPlacement& placement) {
  control.name = props.name;
  control.bounds = placement.bounds;
  control.face = props.font.name;
  control.fontHeight = placement.fontHeight;
}

void TNullForm::ChainTabStops(const std::vector<TNullStop*>& stops) {
  // Only the first stop is focused, as if it had been tabbed into; an empty chain leaves the focus
  // as it was.
  if (!stops.empty()) Focus(stops.front(), true);
}

void TNullForm::Focus(TNullStop* stop, bool byTab) {
  focus_ = stop;
  // Only a Tab-driven focus tells the stop, which lets it react as the header describes, such as
  // an edit selecting its whole text.
  if (byTab) stop->FocusedByTab();
}

void TNullForm::SelectNext(bool forward) {
  if (TabOrder().Empty()) return;
  // The predicate picks out the currently focused stop in the tab order, and Next steps from it in
  // the given direction.
  Focus(TabOrder().Next([this](TNullStop* stop) { return stop == focus_; }, forward), true);
}

void TNullForm::Type(std::string_view text) {
  // With no stop focused, typed text is dropped.
  if (focus_ != nullptr) focus_->Type(text);
}

void TNullForm::Paste(std::string_view text) {
  if (focus_ != nullptr) focus_->Paste(text);
}

void TNullForm::Press(TNullKey key) {
  // Tab and BackTab never reach the focused stop; they move the focus instead, forward for Tab and
  // backward for BackTab.
  if (key == TNullKey::Tab || key == TNullKey::BackTab) return SelectNext(key == TNullKey::Tab);
  if (focus_ != nullptr) focus_->Press(key);
}

std::unique_ptr<INativeForm> NativeForm(const TFormProps& props) {
  return std::make_unique<TNullForm>(props);
}

}  // namespace vd::platform

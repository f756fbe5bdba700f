// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application_front.h"

#include "platform/guard.h"

namespace vd::platform {
namespace {

// The constructor sets this and the destructor clears it; Front returns it.
TApplicationFront* front = nullptr;

}  // namespace

TApplicationFront::TApplicationFront() : dialogs_(NativeDialogs()) {
  front = this;
}

TApplicationFront::~TApplicationFront() {
  front = nullptr;
}

TApplicationFront* TApplicationFront::Front() {
  return front;
}

void TApplicationFront::SetTitle(std::string_view title) {
  title_ = title;
  // title_ is stored before TitleChanged runs, so that call sees the new title.
  TitleChanged();
}

std::unique_ptr<IDialogs> TApplicationFront::SetDialogs(std::unique_ptr<IDialogs> dialogs) {
  // The swap hands the dialogs that were in use back to the caller.
  std::swap(dialogs, dialogs_);
  return dialogs;
}

void TApplicationFront::ShowMessage(std::string_view text) {
  dialogs_->Show(TDialogKind::Plain, title_, text);
}

void TApplicationFront::ShowInformation(std::string_view text) {
  dialogs_->Show(TDialogKind::Information, "Information", text);
}

void TApplicationFront::HandleException(const std::exception& failure) {
  // Input is released before the error box is shown.
  ReleaseInput();
  dialogs_->Show(TDialogKind::Error, title_, ErrorBoxTextOf(failure));
}

}  // namespace vd::platform

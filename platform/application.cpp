// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application.h"

#include <cstdlib>
#include <utility>

#include "core/contract.h"
#include "platform/common/guard.h"

namespace vd::platform {
namespace {

// The constructor sets this and the destructor clears it last; Instance and Application read it.
TApplication* instance = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : dialogs_(NativeDialogs()) {
  VD_EXPECTS(instance == nullptr);
  instance = this;
  // From here until the destructor, every failure the guard reports goes to this object's error
  // box.
  SetFailureReporter([this](const std::exception& failure) { HandleException(failure); });
  // The native application is made last, once instance and dialogs_ are set, because the backend
  // may already call SetDecimalSymbol on this object during start-up.
  native_ = NativeApplication(*this, argc, argv);
}

TApplication::~TApplication() {
  // Forms are destroyed before the toolkit's application, and the reporter is removed before
  // instance is cleared, so nothing outlives what it uses.
  forms_.clear();
  native_.reset();
  SetFailureReporter(nullptr);
  instance = nullptr;
}

TApplication* TApplication::Instance() {
  return instance;
}

TApplication& Application() {
  // A form made outside the application: a programming error.
  if (instance == nullptr) std::abort();
  return *instance;
}

void TApplication::SetTitle(std::string_view title) {
  title_ = title;
  native_->SetTitle(title);
}

const std::string& TApplication::DecimalSymbol() const {
  // The reader runs at most once: exchange empties it before the call. After that, or if the
  // reader throws, the kept symbol is returned, "." until one is set.
  if (readDecimalSymbol_) decimalSymbol_ = std::exchange(readDecimalSymbol_, nullptr)();
  return decimalSymbol_;
}

void TApplication::SetDecimalSymbol(std::string symbol) {
  // Dropping a pending reader stops a later first read from overwriting the symbol set here.
  readDecimalSymbol_ = nullptr;
  decimalSymbol_ = std::move(symbol);
}

void TApplication::SetDecimalSymbolReader(std::function<std::string()> read) {
  readDecimalSymbol_ = std::move(read);
}

std::unique_ptr<IDialogs> TApplication::SetDialogs(std::unique_ptr<IDialogs> dialogs) {
  std::swap(dialogs, dialogs_);
  return dialogs;
}

void TApplication::ShowMessage(std::string_view text) {
  dialogs_->Show(TDialogKind::Plain, title_, text);
}

void TApplication::ShowInformation(std::string_view text) {
  dialogs_->Show(TDialogKind::Information, "Information", text);
}

void TApplication::HandleException(const std::exception& failure) {
  native_->ReleaseInput();
  dialogs_->Show(TDialogKind::Error, title_, ErrorBoxTextOf(failure));
}

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// What every platform's application object does the same way: the title, the decimal symbol,
// the dialogs and the error box. Each backend's TApplication derives from it and supplies only
// what its toolkit must do (ReleaseInput, and the title on its own window where it has one).
//
//   application.SetTitle("电压降计算");
//   application.ShowInformation("  哈哈\r\r数据不足");  // captioned "Information"
//   application.ShowMessage("线路长度未知！");            // captioned with the title
//   application.HandleException(vd::EZeroDivide());    // "Floating point division by zero."
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace vd::platform {

class TApplicationFront {
 public:
  TApplicationFront(const TApplicationFront&) = delete;
  TApplicationFront& operator=(const TApplicationFront&) = delete;

  // The one application, from its construction to its end; nullptr outside it.
  static TApplicationFront* Front();

  // The caption of the plain messages and of the error box.
  void SetTitle(std::string_view title);
  const std::string& Title() const { return title_; }

  // Read at start-up and again whenever the system announces a change of its settings.
  const std::string& DecimalSymbol() const { return decimalSymbol_; }

  // Returns the dialogs that were in use; tests put a recorder in.
  std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);

  void ShowMessage(std::string_view text);      // plain dialog, captioned with the title
  void ShowInformation(std::string_view text);  // information dialog, captioned "Information"
  // Cancels any mouse capture, then shows the error box with the failure's message.
  void HandleException(const std::exception& failure);

 protected:
  TApplicationFront();
  virtual ~TApplicationFront();

  void SetDecimalSymbol(std::string symbol) { decimalSymbol_ = std::move(symbol); }
  virtual void ReleaseInput() = 0;
  virtual void TitleChanged() {}

 private:
  std::string title_;
  std::string decimalSymbol_ = ".";
  std::unique_ptr<IDialogs> dialogs_;
};

// The forms an application owns until it ends; the first one created is the main form.
template <class Form>
class TForms {
 public:
  template <class Created>
  Created* Create() {
    auto form = std::make_unique<Created>();
    Created* created = form.get();
    forms_.push_back(std::move(form));
    return created;
  }
  Form* Main() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  void Clear() { forms_.clear(); }

 private:
  std::vector<std::unique_ptr<Form>> forms_;
};

}  // namespace vd::platform

// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level form whose controls stand at fixed pixel positions, created from a layout
// description (platform/layout.h). Its client area has the layout's background colour and shows
// scroll bars when the window is made smaller than the extent of its controls. Controls are
// placed through the Create* functions, which apply the resolution scaling worked out when the
// form was made; ApplyTabOrder chains the tab stops by their order and focuses the first. The
// controls live as long as the form.
//
//   class TForm1 : public TForm {
//     TForm1() : TForm(Form1Props()) { Edit1 = CreateEdit(edit1Props); ...; ApplyTabOrder(); }
//   };
//
// The window itself is the backend's INativeForm, made by NativeForm(); TFormFront
// (platform/common/form_front.h) implements it from a backend's few primitives.
#pragma once

#include <memory>

#include "platform/controls.h"
#include "platform/layout.h"

namespace vd::platform {

class INativeForm {
 public:
  virtual ~INativeForm() = default;
  virtual TLabel* CreateLabel(const TControlProps& props) = 0;
  virtual TEdit* CreateEdit(const TControlProps& props) = 0;
  virtual TComboBox* CreateComboBox(const TControlProps& props) = 0;
  virtual TButton* CreateButton(const TControlProps& props) = 0;
  virtual void ApplyTabOrder() = 0;
};

// The backend's window for a form, hidden; each backend defines it.
std::unique_ptr<INativeForm> NativeForm(const TFormProps& props);

class TForm {
 public:
  explicit TForm(const TFormProps& props) : native_(NativeForm(props)) {}
  virtual ~TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TLabel* CreateLabel(const TControlProps& props) { return native_->CreateLabel(props); }
  TEdit* CreateEdit(const TControlProps& props) { return native_->CreateEdit(props); }
  TComboBox* CreateComboBox(const TControlProps& props) { return native_->CreateComboBox(props); }
  TButton* CreateButton(const TControlProps& props) { return native_->CreateButton(props); }
  void ApplyTabOrder() { native_->ApplyTabOrder(); }

  INativeForm& Native() const { return *native_; }

 private:
  std::unique_ptr<INativeForm> native_;
};

}  // namespace vd::platform

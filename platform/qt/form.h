// SPDX-License-Identifier: GPL-3.0-or-later
// The form on Qt: a scroll area whose widget is the client area that holds the controls.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <QScrollArea>

#include "platform/form_front.h"
#include "platform/layout.h"
#include "platform/qt/controls.h"
#include "platform/qt/frame.h"

namespace vd::platform {

class TForm : public QScrollArea, public TFormFront<TForm, QWidget*> {
  Q_OBJECT

 public:
  explicit TForm(const TFormProps& props);

  QWidget* Client() const { return client_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class TFormFront<TForm, QWidget*>;
  TLabel* NewLabel() { return new TLabel(client_); }
  TEdit* NewEdit(bool readOnly);
  TComboBox* NewComboBox() { return new TComboBox(client_); }
  TButton* NewButton() { return new TButton(client_); }
  void Place(QWidget& control, const TControlProps& props, const TPlacement& placement);
  int TextHeight(std::string_view face, int height) const;
  void ChainTabStops(const std::vector<QWidget*>& stops);
  void FitFrame(const QMargins& frame);

  TFormProps props_;
  QWidget* client_;
  bool sized_ = false;
  QSize fitted_;
  std::unique_ptr<TFrameWatch> frameWatch_;
};

}  // namespace vd::platform

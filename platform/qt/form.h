// SPDX-License-Identifier: GPL-3.0-or-later
// The form on Qt: a scroll area whose widget is the client area that holds the controls.
// Native(form) gives it for a platform form, for the backend and its tests.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <QScrollArea>

#include "platform/common/form_front.h"
#include "platform/layout.h"
#include "platform/qt/controls.h"
#include "platform/qt/frame.h"

namespace vd::platform {

class TQtForm : public QScrollArea, public TFormFront<TQtForm, QWidget*> {
  Q_OBJECT

 public:
  explicit TQtForm(const TFormProps& props);

  QWidget* Client() const { return client_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class TFormFront<TQtForm, QWidget*>;
  TQtLabel* NewLabel() { return new TQtLabel(client_); }
  TQtEdit* NewEdit(bool readOnly);
  TQtComboBox* NewComboBox() { return new TQtComboBox(client_); }
  TQtButton* NewButton() { return new TQtButton(client_); }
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

inline TQtForm& Native(const TForm& form) {
  return static_cast<TQtForm&>(form.Native());
}

}  // namespace vd::platform

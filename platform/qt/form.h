// SPDX-License-Identifier: GPL-3.0-or-later
// The form on Qt: a scroll area whose widget is the client area that holds the controls.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QScrollArea>

#include "platform/layout.h"
#include "platform/qt/controls.h"
#include "platform/qt/frame.h"
#include "platform/scaling.h"

namespace vd::platform {

class TForm : public QScrollArea {
  Q_OBJECT

 public:
  explicit TForm(const TFormProps& props);

  QWidget* Client() const { return client_; }
  const TScale& Scale() const { return scale_; }

  TLabel* CreateLabel(const TControlProps& props);
  TEdit* CreateEdit(const TControlProps& props);
  TComboBox* CreateComboBox(const TControlProps& props);
  TButton* CreateButton(const TControlProps& props);

  // Chains the tab stops by their tab order and gives the first one the focus.
  void ApplyTabOrder();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Place(QWidget* control, const TControlProps& props, bool heightFollowsFont);
  void FitFrame(const QMargins& frame);

  TFormProps props_;
  QWidget* client_;
  TScale scale_;
  std::vector<std::pair<int, QWidget*>> tabStops_;
  bool sized_ = false;
  QSize fitted_;
  std::unique_ptr<TFrameWatch> frameWatch_;
};

}  // namespace vd::platform

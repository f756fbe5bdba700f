// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/form.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShowEvent>

#include "platform/qt/fonts.h"

namespace vd::platform {
namespace {

int ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : DesignDpi;
}

}  // namespace

TForm::TForm(const TFormProps& props) : props_(props), client_(new QWidget) {
  setWindowTitle(ToQString(props.caption));
  setWindowIcon(QGuiApplication::windowIcon());
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(true);

  client_->setObjectName(QStringLiteral("client"));
  client_->setAutoFillBackground(true);
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, ToQColor(props.colour));
  client_->setPalette(palette);
  setPalette(palette);
  client_->setFont(MakeFont(props.font.name, props.font.height));
  setWidget(client_);

  scale_ = LayoutScale(ScreenDpi(), [&](int height) {
    return QFontMetrics(MakeFont(props.font.name, height)).height();
  });

  // Without a window manager the outer size is the client size; showEvent corrects for a frame.
  // The position is the frame's on every platform.
  move(props.bounds.left, props.bounds.top);
  resize(props.bounds.width, props.bounds.height);
  fitted_ = size();
}

void TForm::Place(QWidget* control, const TControlProps& props, bool heightFollowsFont) {
  control->setObjectName(ToQString(props.name));
  const QFont font = MakeFont(props.font.name, ScaleFontHeight(props.font.height, scale_));
  control->setFont(font);
  TBounds bounds = ScaleBounds(props.bounds, scale_, heightFollowsFont);
  if (heightFollowsFont && !scale_.Identity()) {
    // The stored height is the design font's text height and a border: the border stays.
    bounds.height += QFontMetrics(font).height() -
                     QFontMetrics(MakeFont(props.font.name, props.font.height)).height();
  }
  control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  if (props.tabOrder >= 0) tabStops_.emplace_back(props.tabOrder, control);
  const QRect extent = client_->childrenRect();
  client_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

TLabel* TForm::CreateLabel(const TControlProps& props) {
  auto* label = new TLabel(client_);
  Place(label, props, false);
  label->SetFontColor(props.font.colour);
  label->SetCentred(props.centred);
  label->SetCaption(props.text);
  return label;
}

TEdit* TForm::CreateEdit(const TControlProps& props) {
  auto* edit = new TEdit(client_);
  Place(edit, props, true);
  edit->SetColors(props.font.colour, props.background.value_or(clWindow));
  edit->setReadOnly(props.readOnly);
  edit->SetText(props.text);
  return edit;
}

TComboBox* TForm::CreateComboBox(const TControlProps& props) {
  auto* combo = new TComboBox(client_);
  Place(combo, props, true);
  combo->SetColors(props.font.colour, props.background.value_or(clWindow));
  combo->SetText(props.text);
  return combo;
}

TButton* TForm::CreateButton(const TControlProps& props) {
  auto* button = new TButton(client_);
  Place(button, props, false);
  button->SetFontColor(props.font.colour);
  button->setText(ToQString(props.text));
  return button;
}

void TForm::ApplyTabOrder() {
  std::stable_sort(tabStops_.begin(), tabStops_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabStops_.size(); ++i) {
    QWidget::setTabOrder(tabStops_[i - 1].second, tabStops_[i].second);
  }
  if (!tabStops_.empty()) tabStops_.front().second->setFocus(Qt::OtherFocusReason);
}

void TForm::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (sized_ || event->spontaneous()) return;
  sized_ = true;
  // With a window manager, make the frame, not the client area, the stored outer size: asked
  // for before mapping so that the window does not jump, and followed when the frame changes.
  frameWatch_ =
      std::make_unique<TFrameWatch>(this, [this](const QMargins& frame) { FitFrame(frame); });
  if (const std::optional<QMargins> frame = FrameExtents(this)) {
    FitFrame(*frame);
  } else {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    FitFrame(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                      outer.right() - inner.right(), outer.bottom() - inner.bottom()));
  }
}

void TForm::FitFrame(const QMargins& frame) {
  // A size that the user has since given the window stays.
  if (size() != fitted_ || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  fitted_ = QSize(props_.bounds.width - frame.left() - frame.right(),
                  props_.bounds.height - frame.top() - frame.bottom());
  // Once created, a window is placed by its client area: Qt would otherwise take the position
  // as the frame's only if it already knew the frame.
  setGeometry(
      QRect(QPoint(props_.bounds.left + frame.left(), props_.bounds.top + frame.top()), fitted_));
}

}  // namespace vd::platform

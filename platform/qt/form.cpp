// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/form.h"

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

TQtForm::TQtForm(const TFormProps& props) : props_(props), client_(new QWidget) {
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

  ScaleFor(ScreenDpi(), props.font);

  // Without a window manager the outer size is the client size; showEvent corrects for a frame.
  // The position is the frame's on every platform.
  move(props.bounds.left, props.bounds.top);
  resize(props.bounds.width, props.bounds.height);
  fitted_ = size();
}

int TQtForm::TextHeight(std::string_view face, int height) const {
  return QFontMetrics(MakeFont(face, height)).height();
}

void TQtForm::Place(QWidget& control, const TControlProps& props, const TPlacement& placement) {
  control.setObjectName(ToQString(props.name));
  control.setFont(MakeFont(props.font.name, placement.fontHeight));
  const TBounds& bounds = placement.bounds;
  control.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  const QRect extent = client_->childrenRect();
  client_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

TQtEdit* TQtForm::NewEdit(bool readOnly) {
  auto* edit = new TQtEdit(client_);
  edit->setReadOnly(readOnly);
  return edit;
}

void TQtForm::ChainTabStops(const std::vector<QWidget*>& stops) {
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
  if (!stops.empty()) stops.front()->setFocus(Qt::OtherFocusReason);
}

void TQtForm::showEvent(QShowEvent* event) {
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

void TQtForm::FitFrame(const QMargins& frame) {
  // A size that the user has since given the window stays.
  if (size() != fitted_ || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  fitted_ = QSize(props_.bounds.width - frame.left() - frame.right(),
                  props_.bounds.height - frame.top() - frame.bottom());
  // Once created, a window is placed by its client area: Qt would otherwise take the position
  // as the frame's only if it already knew the frame.
  setGeometry(
      QRect(QPoint(props_.bounds.left + frame.left(), props_.bounds.top + frame.top()), fitted_));
}

std::unique_ptr<INativeForm> NativeForm(const TFormProps& props) {
  return std::make_unique<TQtForm>(props);
}

}  // namespace vd::platform

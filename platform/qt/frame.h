// SPDX-License-Identifier: GPL-3.0-or-later
// The frame that a window manager puts around a top-level window. Qt learns it only once the
// window is mapped, so a window placed by its outer size would jump; under an EWMH window
// manager the frame can be asked for before mapping (_NET_REQUEST_FRAME_EXTENTS).
//
// FrameExtents(window): the widths of the frame's left, top, right and bottom sides, asked for
//   and briefly waited on before the window is first mapped. std::nullopt where no EWMH window
//   manager runs (and off X11), or where the manager does not answer in time.
// TFrameWatch: calls back whenever the window manager gives a watched window another frame.
#pragma once

#include <functional>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QWidget>

namespace vd::platform {

std::optional<QMargins> FrameExtents(QWidget* window);

class TFrameWatch : public QAbstractNativeEventFilter {
 public:
  TFrameWatch(QWidget* window, std::function<void(const QMargins&)> changed);
  ~TFrameWatch() override;
  TFrameWatch(const TFrameWatch&) = delete;
  TFrameWatch& operator=(const TFrameWatch&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  // Read only where xcb is built in.
  [[maybe_unused]] QWidget* window_;
  std::function<void(const QMargins&)> changed_;
  [[maybe_unused]] unsigned id_ = 0;
  [[maybe_unused]] unsigned atom_ = 0;
};

}  // namespace vd::platform

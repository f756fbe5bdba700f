// SPDX-License-Identifier: GPL-3.0-or-later
// Built where there is no xcb: no frame is known before mapping, and none is watched.
#include "platform/qt/frame.h"

namespace vd::platform {

std::optional<QMargins> FrameExtents(QWidget*) {
  return std::nullopt;
}

TFrameWatch::TFrameWatch(QWidget* window, std::function<void(const QMargins&)> changed)
    : window_(window), changed_(std::move(changed)) {}

TFrameWatch::~TFrameWatch() = default;

bool TFrameWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) {
  return false;
}

}  // namespace vd::platform

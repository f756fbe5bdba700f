// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/frame.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QGuiApplication>

namespace vd::platform {
namespace {

// Owns an xcb reply, which xcb allocates with malloc, so std::free releases it on every return
// path, including the early ones below.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Only when Qt itself runs on xcb: under Wayland or offscreen the X11 interface is absent.
xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  // qGuiApp is null before a QGuiApplication exists; that or a missing X11 interface gives
  // nullptr, which FrameExtents and the TFrameWatch constructor take as no X11.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Interning with only_if_exists 0 has the server create the atom if needed; each call is a
// blocking round trip, and a failed reply gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads up to count 32-bit items from offset 0, leaving the property in place; an absent property,
// a failed request or another format gives an empty vector. The value length is in bytes, so four
// cardinals come back as 16 bytes and 4 items.
std::vector<uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type, uint32_t count) {
  const auto cookie = xcb_get_property(c, 0, window, property, type, 0, count);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr),
                                              &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The property lists left, right, top, bottom in device pixels, while QMargins takes left, top,
// right, bottom, hence indices 0, 2, 1, 3. Each side is made logical by the pixel ratio: 3 pixels
// at ratio 2 gives qRound(1.5), that is 2.
std::optional<QMargins> ReadExtents(xcb_connection_t* c, xcb_window_t window, qreal ratio) {
  const std::vector<uint32_t> sides =
      Property32(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
  if (sides.size() != 4) return std::nullopt;
  const auto logical = [ratio](uint32_t side) { return qRound(side / ratio); };
  return QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3]));
}

// A manager that has gone leaves its check window's id behind on the root.
bool ManagerAnswersRequests(xcb_connection_t* c, xcb_window_t root) {
  // The root names a check window, which must name itself in the same property; a stale id whose
  // window is gone or reused fails here. Only the first 4096 atoms of _NET_SUPPORTED are searched
  // for the request.
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<uint32_t> child = Property32(c, root, check, XCB_ATOM_WINDOW, 1);
  if (child.size() != 1 || Property32(c, child[0], check, XCB_ATOM_WINDOW, 1) != child) {
    return false;
  }
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  for (uint32_t atom : Property32(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096)) {
    if (atom == request) return true;
  }
  return false;
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  const Reply<xcb_get_geometry_reply_t> reply(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

std::optional<QMargins> FrameExtents(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return std::nullopt;
  // winId() gives the widget a native window, creating it if needed, so there is an id before
  // mapping.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const qreal ratio = window->devicePixelRatioF();
  if (auto known = ReadExtents(c, id, ratio)) return known;
  const xcb_window_t root = RootOf(c, id);
  if (root == XCB_WINDOW_NONE || !ManagerAnswersRequests(c, root)) return std::nullopt;

  // The data words stay zero; the message goes to the root with the substructure masks, which is
  // how a client addresses an EWMH manager.
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = id;
  request.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  // Each poll is a round trip, so the manager has had the request before the first answer.
  using Clock = std::chrono::steady_clock;
  // At least one read always happens; with 2 ms sleeps and two round trips a read, the GUI thread
  // waits up to about half a second for a manager that never answers.
  const auto deadline = Clock::now() + std::chrono::milliseconds(500);
  do {
    if (auto extents = ReadExtents(c, id, ratio)) return extents;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

TFrameWatch::TFrameWatch(QWidget* window, std::function<void(const QMargins&)> changed)
    : window_(window), changed_(std::move(changed)) {
  xcb_connection_t* c = Connection();
  // Off X11 id_ stays 0: no filter is installed, changed_ is never called, and the destructor
  // removes nothing.
  if (c == nullptr) return;
  id_ = static_cast<unsigned>(window->winId());
  atom_ = Atom(c, "_NET_FRAME_EXTENTS");
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TFrameWatch::~TFrameWatch() {
  if (id_ != 0 && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

bool TFrameWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client, so masking it accepts sent notifications
  // too.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->window != id_ || notify->atom != atom_) return false;
  if (auto extents = ReadExtents(Connection(), id_, window_->devicePixelRatioF())) {
    changed_(*extents);
  }
  // Returning false lets Qt go on handling the event as usual.
  return false;
}

}  // namespace vd::platform

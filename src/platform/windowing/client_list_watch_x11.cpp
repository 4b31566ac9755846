// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <xcb/xcb.h>

#include "platform/windowing/client_list_watch.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {

ClientListWatch::ClientListWatch(std::function<void()> onChange) : onChange_(std::move(onChange)) {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  root_ = screen->root;
  atom_ = atom(c, "_NET_CLIENT_LIST");
  if (atom_ == XCB_ATOM_NONE) return;
  // Add to whatever Qt already selected on the root window rather than replace it.
  const XReply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr));
  const uint32_t mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  last_ = clients();
  qGuiApp->installNativeEventFilter(this);
  installed_ = true;
}

ClientListWatch::~ClientListWatch() {
  if (installed_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

QByteArray ClientListWatch::clients() const {
  xcb_connection_t* c = x11Connection();
  if (!c) return {};
  const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root_, atom_, XCB_ATOM_WINDOW, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()) * 4);
}

bool ClientListWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  if (property->window != root_ || property->atom != atom_ || !onChange_) return false;
  // Window managers write the list anew at every restack (muffin does) with the same windows in
  // it: only a window that came or went is told.
  QByteArray now = clients();
  if (now == last_) return false;
  last_ = std::move(now);
  onChange_();
  return false;
}

}  // namespace kestrelle::windowing

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The chrome's input shape through the X server: the composite overlay window found at a point of
// the chrome, its ShapeNotify and DestroyNotify heard through Qt's connection.
#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "platform/windowing/shell_input_watch.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {
namespace {

// The root's child under this point, where input shapes let the pointer through to it; none
// when the point lies on the root itself.
xcb_window_t childAt(xcb_connection_t* c, xcb_window_t root, QPoint at) {
  const XReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, root, root, int16_t(at.x()), int16_t(at.y())), nullptr));
  return reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
}

bool listedUnderRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  const XReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return true;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  bool listed = false;
  for (int i = 0; i < count && !listed; ++i) listed = children[i] == window;
  return listed;
}

}  // namespace

ShellInputWatch::ShellInputWatch(std::function<void()> onChange) : onChange_(std::move(onChange)) {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present) return;
  shapeEvent_ = shape->first_event;
  root_ = screen->root;
  qGuiApp->installNativeEventFilter(this);
  installed_ = true;
}

ShellInputWatch::~ShellInputWatch() {
  if (installed_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
  xcb_connection_t* c = x11Connection();
  if (c && window_) {
    xcb_shape_select_input(c, window_, 0);
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &none);
    xcb_flush(c);
  }
}

bool ShellInputWatch::watch(const std::vector<QPoint>& chromePoints) {
  if (window_ || !installed_) return window_ != 0;
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return false;
  // Then the top bar where the screen is one monitor: its middle, clear of the menus at either
  // end.
  std::vector<QPoint> points = chromePoints;
  points.push_back({screen->width_in_pixels / 2, 1});
  for (const QPoint at : points) {
    if (at.x() < 0 || at.y() < 0 || at.x() >= screen->width_in_pixels ||
        at.y() >= screen->height_in_pixels)
      continue;
    const xcb_window_t child = childAt(c, root_, at);
    // Any window a client made is listed; the overlay window alone is not.
    if (child == XCB_WINDOW_NONE || listedUnderRoot(c, root_, child)) continue;
    // Its going away, heard as DestroyNotify; checked, so that a window gone meanwhile is not
    // taken.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (const XReply<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_change_window_attributes_checked(c, child, XCB_CW_EVENT_MASK, &mask)));
        error) {
      continue;
    }
    xcb_shape_select_input(c, child, 1);
    xcb_flush(c);
    window_ = child;
    return true;
  }
  return false;
}

bool ShellInputWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!window_ || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7f;
  if (type == shapeEvent_ + XCB_SHAPE_NOTIFY) {
    const auto* shape = static_cast<xcb_shape_notify_event_t*>(message);
    if (shape->affected_window == window_ && shape->shape_kind == XCB_SHAPE_SK_INPUT) onChange_();
  } else if (type == XCB_DESTROY_NOTIFY) {
    const auto* destroy = static_cast<xcb_destroy_notify_event_t*>(message);
    if (destroy->window == window_) {
      window_ = 0;
      onChange_();
    }
  }
  return false;
}

}  // namespace kestrelle::windowing

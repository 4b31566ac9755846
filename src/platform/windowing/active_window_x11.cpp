// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/active_window.h"

#include <cstring>
#include <vector>

#include <xcb/xcb.h>

#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {
namespace {

// Finds the window that has the keyboard and gives the keyboard back to a chosen one, over the
// connection from x11Connection(). Both entry points combine a window list published on the first
// screen's root with the server's own input focus. With no client list restoreFocus sets the focus
// itself, otherwise it sends the window manager a request. A query that fails reads as no window,
// an empty list or not viewable.
xcb_window_t rootWindow(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The windows of a WINDOW-typed property on the root; empty where it is not set.
std::vector<xcb_window_t> rootWindows(xcb_connection_t* c, xcb_window_t root, const char* name) {
  std::vector<xcb_window_t> windows;
  const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, atom(c, name), XCB_ATOM_WINDOW, 0, 4096), nullptr));
  if (reply && reply->format == 32) {
    const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes and each window takes 4, so 12 bytes give 3 windows. The
    // request's 4096 counts 32-bit units, which caps the list at 4096 windows.
    windows.assign(v, v + xcb_get_property_value_length(reply.get()) / 4);
  }
  return windows;
}

xcb_window_t inputFocus(xcb_connection_t* c) {
  const XReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
  const XReply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// True when the window is one of the clients or lies inside one (a toolkit's focus proxy).
bool inClient(xcb_connection_t* c, xcb_window_t window, xcb_window_t root,
              const std::vector<xcb_window_t>& clients) {
  // Climbs from the window through its parents, one round trip per level; the depth limit bounds
  // those waits. A window that vanished gives no reply, which ends the walk as not found.
  for (int depth = 0; window != XCB_WINDOW_NONE && window != root && depth < 64; ++depth) {
    for (xcb_window_t client : clients) {
      if (client == window) return true;
    }
    const XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    window = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
  }
  return false;
}

}  // namespace

quint64 activeWindow() {
  xcb_connection_t* c = x11Connection();
  if (!c) return 0;
  const xcb_window_t root = rootWindow(c);
  const std::vector<xcb_window_t> active = rootWindows(c, root, "_NET_ACTIVE_WINDOW");
  if (!active.empty() && active.front() != XCB_WINDOW_NONE) return active.front();
  const xcb_window_t focus = inputFocus(c);
  // Pointer-root is a focus mode, not a window, so it is reported as 0 like the root; a focus of
  // none is already 0.
  return focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root ? 0 : focus;
}

void restoreFocus(quint64 id) {
  xcb_connection_t* c = x11Connection();
  const auto window = xcb_window_t(id);
  if (!c || window == XCB_WINDOW_NONE) return;
  const xcb_window_t root = rootWindow(c);
  const std::vector<xcb_window_t> clients = rootWindows(c, root, "_NET_CLIENT_LIST");
  const xcb_window_t focus = inputFocus(c);
  // The client test counts only when a list exists: without one, focus on an ordinary window means
  // somebody has the keyboard.
  const bool nobody = focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
                      focus == root || (!clients.empty() && !inClient(c, focus, root, clients));
  if (!nobody || focus == window) return;
  // The server rejects focus on a window that is not viewable, hence the check first.
  if (clients.empty()) {
    // No window manager: the focus is ours to set.
    if (viewable(c, window))
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  } else if (inClient(c, window, root, clients)) {
    // Asked as a pager asks (source 2), which window managers honour without a user's timestamp.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks, the event reaches the window manager;
    // event.window names the window to activate.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  // Neither request waits for a reply, so without the flush it could sit in the output buffer.
  xcb_flush(c);
}

}  // namespace kestrelle::windowing

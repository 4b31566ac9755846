// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/window_system.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {

// Sends window requests and questions to the X server over Qt's own connection, which each
// function that needs it fetches anew. Without a connection the requests do nothing, while the two
// yes-or-no questions answer true. dropTransientFor() and keepOffTaskbar() leave their property
// change in the queue, so flush() or other traffic on the connection has to send it; restack()
// flushes by itself.
Qt::WindowFlags unmanaged() {
  return Qt::X11BypassWindowManagerHint;
}

void dropTransientFor(quint64 window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window) return;
  xcb_delete_property(c, xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR);
}

void keepOffTaskbar(quint64 window) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window) return;
  static const xcb_atom_t state = atom(c, "_NET_WM_STATE");
  // Asked of the server on the first call that has a connection, then reused, so later calls save
  // these round trips.
  static const xcb_atom_t wanted[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                      atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE) return;
  std::vector<xcb_atom_t> atoms;
  const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window), state, XCB_ATOM_ATOM, 0, 1024), nullptr));
  // A window without the property answers with type none and format 0, which leaves the list
  // empty.
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 bytes hold two atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
  }
  bool added = false;
  for (xcb_atom_t atom : wanted) {
    if (atom == XCB_ATOM_NONE || std::find(atoms.begin(), atoms.end(), atom) != atoms.end())
      continue;
    atoms.push_back(atom);
    added = true;
  }
  if (!added) return;
  // Replacing writes the whole list, which is why the states read above go back in along with the
  // new ones.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), state, XCB_ATOM_ATOM, 32,
                      std::uint32_t(atoms.size()), atoms.data());
}

void flush() {
  if (xcb_connection_t* c = x11Connection()) xcb_flush(c);
}

bool primaryButtonHeld() {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return true;
  const XReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
  if (!reply) return true;
  return (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

bool compositorRunning() {
  xcb_connection_t* c = x11Connection();
  if (!c) return true;
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom == XCB_ATOM_NONE) {
    const char name[] = "_NET_WM_CM_S0";
    const XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr));
    // Nothing is cached here, so the next call asks for the atom again.
    if (!reply) return false;
    atom = reply->atom;
  }
  const XReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}
void restack(const std::vector<StackStep>& steps) {
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  // Order matters: {A, Dock} then {B, Dock} leaves B directly above the Dock and A above B.
  for (const StackStep& step : steps) {
    // The values must follow the order of the mask's bits, sibling before stack mode.
    const uint32_t values[] = {uint32_t(step.sibling), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, xcb_window_t(step.window),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
  xcb_flush(c);
}

}  // namespace kestrelle::windowing

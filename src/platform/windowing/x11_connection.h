// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QGuiApplication>
#include <cstring>

#include <xcb/xcb.h>

#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {

// Qt's own connection to the X server, so that our requests queue behind its own; null before
// the application exists or on another platform.
inline xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The first screen of the connection, the only one Kestrelle's windows use; null if none.
inline xcb_screen_t* firstScreen(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data : nullptr;
}

// The atom of that name, asked of the server (one round trip); none when it does not answer.
inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  const XReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace kestrelle::windowing

#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace kestrelle::windowing {

// Qt's own connection to the X server, so that our requests queue behind its own; null before
// the application exists or on another platform.
inline xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace kestrelle::windowing

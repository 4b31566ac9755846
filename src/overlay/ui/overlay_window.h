#pragma once

#include <QWidget>

#include "overlay/ui/window_system.h"

namespace kestrelle::overlay {

// The window flags every overlay window shares: borderless, never focused, never activating the
// application, kept out of the taskbar and away from the window manager, above the Dock.
inline void configure(QWidget* window) {
  window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | windowing::unmanaged());
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setFocusPolicy(Qt::NoFocus);
}

}  // namespace kestrelle::overlay

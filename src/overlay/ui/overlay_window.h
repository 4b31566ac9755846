// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>

#include "overlay/ui/overlay_system.h"

namespace kestrelle {

// The shell every overlay window shares: a tiny borderless window that fills itself with one
// content view, never takes focus, never activates the application, stays out of the taskbar and
// away from the window manager, above the Dock. Created once and reused: ordered out, never
// closed. Every call below that reaches the window is counted by the window system it was given.
class OverlayWindow : public QWidget {
  Q_OBJECT
 public:
  // The flags and attributes of such a window, for any widget that must behave as one; `unmanaged`
  // is the window system's flag that keeps it away from the window manager.
  static void configure(QWidget* window, Qt::WindowFlags unmanaged = {});

  // Places the window (the desktop's coordinates) and redraws its content.
  void setFrame(const QRect& frame);
  // Moves it, its size kept.
  void moveTo(const QPoint& topLeft);
  void setOpacity(double alpha);
  void orderFront();
  void orderOut();

 protected:
  // Without a window system, nothing beyond Qt is asked and nothing counted (a window on its own
  // in a test).
  OverlayWindow(QWidget* content, OverlaySystem* system);
  void resizeEvent(QResizeEvent* event) override;
  // One operation made on the window.
  void counted() {
    if (system_) system_->counted();
  }

 private:
  QWidget* content_;
  OverlaySystem* system_;
};

}  // namespace kestrelle

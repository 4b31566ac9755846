// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/ui/overlay_window.h"

namespace kestrelle {

// Hosts one content widget in a frameless tool window and keeps the widget stretched over it. The
// constructor adopts the content first, so that setFrame and resizeEvent can size it along with
// the window. Placing, fading, raising and hiding go through thin wrappers that report each
// operation to the OverlaySystem, when there is one.
void OverlayWindow::configure(QWidget* window, Qt::WindowFlags unmanaged) {
  window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | unmanaged);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setFocusPolicy(Qt::NoFocus);
}

OverlayWindow::OverlayWindow(QWidget* content, OverlaySystem* system)
    : QWidget(nullptr), content_(content), system_(system) {
  content_->setParent(this);
  configure(this, system ? system->unmanaged() : Qt::WindowFlags());
  resize(0, 0);
}

void OverlayWindow::setFrame(const QRect& frame) {
  setGeometry(frame);
  counted();
  content_->setGeometry(rect());
  content_->update();
}

void OverlayWindow::moveTo(const QPoint& topLeft) {
  move(topLeft);
  counted();
}

void OverlayWindow::setOpacity(double alpha) {
  setWindowOpacity(alpha);
  counted();
}

// With a window system, bringing up a hidden window counts three operations: the show, the dropped
// transient parent and the raise. A visible one counts only the raise.
void OverlayWindow::orderFront() {
  if (!isVisible()) {
    show();
    counted();
    // In the same batch of requests as the map, before a window manager reads it.
    if (system_) {
      system_->dropTransientFor(internalWinId());
      counted();
    }
  }
  raise();
  counted();
}

void OverlayWindow::orderOut() {
  hide();
  counted();
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
}

}  // namespace kestrelle

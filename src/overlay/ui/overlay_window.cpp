/*
 * Gives a widget the flags of a frameless, focusless, always-on-top tool window and keeps one
 * content view stretched over it, through moves, resizes and changes between shown and hidden.
 */
#include "overlay/ui/overlay_window.h"

#include "platform/windowing/window_system.h"

namespace kestrelle {

void OverlayWindow::configure(QWidget* window) {
  window->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | windowing::unmanaged());
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setFocusPolicy(Qt::NoFocus);
}

OverlayWindow::OverlayWindow(QWidget* content) : QWidget(nullptr), content_(content) {
  content_->setParent(this);
  configure(this);
  resize(0, 0);
}

void OverlayWindow::setFrame(const QRect& frame) {
  setGeometry(frame);
  // Done here as well as in resizeEvent(), because Qt holds back the resize event of a hidden
  // window until it is shown.
  content_->setGeometry(rect());
  // A move alone brings no repaint, yet the content's fields may have changed.
  content_->update();
}

void OverlayWindow::orderFront() {
  if (!isVisible()) {
    show();
    // In the same batch of requests as the map, before a window manager reads it.
    windowing::dropTransientFor(internalWinId());
  }
  raise();
}

void OverlayWindow::orderOut() {
  hide();
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
}

}  // namespace kestrelle

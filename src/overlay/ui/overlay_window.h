#pragma once

#include <QWidget>

namespace kestrelle {

// The shell every overlay window shares: a tiny borderless window that fills itself with one
// content view, never takes focus, never activates the application, stays out of the taskbar and
// away from the window manager, above the Dock. Created once and reused: ordered out, never
// closed.
class OverlayWindow : public QWidget {
  Q_OBJECT
 public:
  // The flags and attributes of such a window, for any widget that must behave as one.
  static void configure(QWidget* window);

  // Places the window (the desktop's coordinates) and redraws its content.
  void setFrame(const QRect& frame);
  void orderFront();
  void orderOut();

 protected:
  explicit OverlayWindow(QWidget* content);
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace kestrelle

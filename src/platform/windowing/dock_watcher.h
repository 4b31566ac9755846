// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QRect>
#include <QTimer>
#include <functional>

namespace kestrelle::windowing {

// How the Dock's window is known among the desktop's: a top-level window of the dock type, not
// ours, with this title (the simulated Dock's "Dock") or of this window class (Plank's "plank");
// an empty field is not checked.
struct DockWindowMatch {
  QByteArray title = "Dock";
  QByteArray windowClass;
  // Where set, a further word on a window the names match, given its id: for docks whose windows
  // share their names (every Plasma panel is plasmashell's).
  std::function<bool(quint64 window)> accepts;
};

// Follows the Dock's window, as the match tells it, wherever the window manager put it: the root's
// child where none frames it, else the client window inside a frame (xfwm4, openbox). The client
// tells hiding, zoom and its own map state; its top-level window (the frame, or the client itself)
// is what stands in the root's stacking order and moves. Plain X stacking puts a restarted Dock
// over the overlays, and a Dock that is restacked covers them too, so every map and configure of
// either window is reported: `moved` is true when it mapped or its frame changed (the Dock's items
// may have moved), false for a restack alone.
class DockWatcher : public QAbstractNativeEventFilter {
 public:
  DockWatcher(DockWindowMatch match, std::function<void(bool moved)> onDockEvent);
  ~DockWatcher() override;
  DockWatcher(const DockWatcher&) = delete;
  DockWatcher& operator=(const DockWatcher&) = delete;

  // The Dock's own (client) window, or 0 while none is mapped (or on another platform).
  quint64 dockWindow() const { return dock_; }
  // The root's child that holds the Dock's window (its frame, or the window itself): what the
  // overlays stand directly above. 0 while no Dock is mapped.
  quint64 dockTopLevel() const { return top_; }

  // True while the Dock's window takes input only along a strip at the screen edge: how a
  // composited Plank hides, its window staying mapped and in place.
  bool dockHidden() const { return hidden_; }
  // True while a window stacked above the Dock hides the whole of it (a fullscreen window).
  bool dockCovered() const { return coverer_ != 0; }
  // True while the window that covers the Dock hides the whole of `window` too (one of ours, a
  // child of the root): a fullscreen window over the Dock's monitor only.
  bool coversToo(quint64 window) const;
  // True while the pointer is within the Dock window's input region.
  bool pointerOverDock() const { return pointerOver_; }
  // Told whenever one of the three above changes, as the X server reports it.
  void setOnStateChanged(std::function<void()> onStateChanged) {
    onStateChanged_ = std::move(onStateChanged);
  }
  // Told after a burst of changes among the root's children, once for each window not ours that
  // stands directly on the Dock's top-level window or on one of ours: `window` stands directly
  // above `sibling`.
  void setOnRestacked(std::function<void(quint64 window, quint64 sibling)> onRestacked) {
    onRestacked_ = std::move(onRestacked);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool isDock(quint32 window);
  // The Dock's window at or below `window` (a frame holds it one or two levels down), 0 if none.
  quint32 findBelow(quint32 window, int depth);
  void findDock();
  // Takes `window` as the Dock's and follows it.
  void adopt(quint32 window);
  void lose();
  // The root's child that holds the Dock's window now.
  void findTopLevel();
  // Follows the input region of the Dock's window and the pointer crossing it.
  void watchDock();
  void readInputRegion();
  void setState(bool hidden, bool pointerOver);
  // Looks at the windows above the Dock's top-level one, soon: once for a burst of events.
  void checkCoverSoon();
  void checkCover();

  DockWindowMatch match_;
  std::function<void(bool)> onDockEvent_;
  std::function<void(quint64, quint64)> onRestacked_;
  bool installed_ = false;
  quint32 root_ = 0;
  quint32 dock_ = 0;
  quint32 top_ = 0;
  QRect frame_;
  QRect clientFrame_;
  std::function<void()> onStateChanged_;
  bool hidden_ = false;
  bool pointerOver_ = false;
  // The window above the Dock that hides all of it, 0 when none does.
  quint32 coverer_ = 0;
  QRect coverFrame_;
  QTimer coverCheck_;
  // The first event number of the Shape extension, 0 when the server has none.
  quint8 shapeEvent_ = 0;
};

}  // namespace kestrelle::windowing

#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QObject>
#include <functional>

// The few X11 calls that Qt leaves to us. Every function is a no-op on other platforms (the
// offscreen platform of the tests and benchmarks).
namespace kestrelle::x11 {

// Sends queued requests now: Qt does not flush window work issued from a timer until the next X
// event arrives.
void flush();

// True when a compositing manager owns the screen, so translucent windows show as translucent.
// Without one, the transparent part of a window shows black.
bool compositorRunning();

// The simulated Dock's background: what an overlay window paints beneath its translucent drawing
// where no compositor lets the Dock show through.
inline constexpr QRgb kDockBackdrop = 0xff2c2c30;

// Calls `onForeignMap` whenever a window that is not ours is mapped: plain X stacking puts a
// restarted Dock over the overlays, which then have to be raised again.
class ForeignMapWatcher : public QAbstractNativeEventFilter {
 public:
  explicit ForeignMapWatcher(std::function<void()> onForeignMap);
  ~ForeignMapWatcher() override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void()> onForeignMap_;
  bool installed_ = false;
};

}  // namespace kestrelle::x11

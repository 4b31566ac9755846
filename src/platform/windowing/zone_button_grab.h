// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "overlay/zone_grab.h"
#include "overlay/zone_press.h"

class QProcess;

// Alt's button presses held for the edit zones, over a Dock whose shell takes the pointer over its
// area for itself (GNOME Shell's stage over its chrome): there the zones' own windows hear no
// click. While on, a press of the left, middle or right button with Alt anywhere on the desktop
// is decided at once from the zones last published: a press on a zone is kept and reported here
// (with the pointer's moves and the button's release for a gesture); any other press goes back to
// the window under the pointer as if it had never been seen. The X server freezes everybody's
// pointer at such a press until it is decided, so the deciding is done by a small process of our
// own (ButtonGrabber) with a connection of its own, which this object starts, feeds and beats
// for from the GUI thread: a GUI thread that stalls, or a process that is stopped, loses the
// buttons within ZoneGrab::beatLimit, and a hold ends on time in the grabber whatever the GUI
// thread is doing.
namespace kestrelle::windowing {

class ZoneButtonGrab : public QObject {
  Q_OBJECT
 public:
  struct Handlers {
    // A press the grabber kept, in the desktop's coordinates; the owner decides again from the
    // zones it shows now.
    std::function<void(int button, QPointF pos)> pressed;
    std::function<void(QPointF pos)> moved;
    std::function<void(int button, QPointF pos)> released;
  };

  // `program`: the grabber's program, this one unless a test names it.
  explicit ZoneButtonGrab(Handlers handlers, QObject* parent = nullptr, QString program = {});
  ~ZoneButtonGrab() override;

  // On while edit mode is, and only then: every other Alt-click belongs to the desktop. With
  // `plainFor`, presses with no modifier are held too, for that long: edit mode held on without
  // Alt, which the grabber ends by itself when it runs out.
  void setEnabled(bool enabled, std::optional<std::chrono::milliseconds> plainFor = std::nullopt);
  bool enabled() const { return enabled_; }
  // The zones shown now, in the desktop's coordinates.
  void setZones(std::vector<ZonePress::Zone> zones);

 private:
  void publish();
  void startGrabber();
  void readGrabber();
  QPointF desktopPos(QPointF pixels) const;

  Handlers handlers_;
  QString program_;
  QProcess* grabber_ = nullptr;
  QTimer beat_;
  bool enabled_ = false;
  std::optional<std::chrono::milliseconds> plainUntil_;  // on the steady clock
  std::vector<ZonePress::Zone> zones_;
  double pixelRatio_ = 1.0;
  std::chrono::milliseconds lastStart_{-3600000};
};

}  // namespace kestrelle::windowing

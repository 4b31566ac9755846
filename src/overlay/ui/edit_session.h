// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

#include "overlay/dock_snapshot.h"
#include "overlay/gesture.h"

namespace kestrelle {

class OverlayPresenter;

// One gesture on the edit zones, from the press to what its release commits: a click on an empty
// gap adds its line, a drag moves a line to the nearest free gap with its style, a drag far off
// the Dock removes it. Writes the styles first, then the line set. A gesture whose release will
// not come (a menu took the pointer, the zone hid, the button went up elsewhere) is cancelled and
// commits nothing.
class EditSession : public QObject {
  Q_OBJECT
 public:
  EditSession(OverlayPresenter& presenter, const DockSnapshot& dock, QObject* parent = nullptr);

  // Positions are the pointer's, in the desktop's coordinates.
  void press(const Gap& gap, bool hasLine, QPointF pos);
  void drag(QPointF pos);
  void release(QPointF pos);
  void cancel();

  bool active() const { return gesture_.has_value(); }
  const std::optional<Drag>& gesture() const { return gesture_; }

 signals:
  // A gesture ended, committed or not: every window goes back to its place.
  void ended();

 private:
  OverlayPresenter& presenter_;
  const DockSnapshot& dock_;
  std::optional<Drag> gesture_;
};

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <optional>
#include <vector>

namespace kestrelle {

// A button pressed with Alt anywhere on the desktop, while edit mode holds the buttons for itself
// (over a Dock whose shell takes the pointer over its area, the zones' own windows hear nothing):
// what becomes of it. Only a press on a shown edit zone is ours; every other press goes on to
// whatever lies under the pointer, as if Kestrelle had never looked at it.
namespace ZonePress {

struct Zone {
  QRectF frame;  // the zone's window, in the desktop's coordinates
  bool hasLine = false;
};

enum class Action {
  PassOn,   // not on a zone: the press goes on to the window under it
  Gesture,  // the left button on a zone: add, move or remove its line
  Menu,     // the right button on a zone with a line: the line's menu
  Swallow,  // any other button on a zone: the Dock under it must not act on it
};

struct Decision {
  Action action = Action::PassOn;
  std::optional<std::size_t> zone;  // the index of the zone pressed
};

// The zone that holds the point, if any; frames are half-open, so zones that touch never share
// one.
std::optional<std::size_t> zoneAt(QPointF pos, const std::vector<Zone>& zones);

// Buttons as the window system numbers them: 1 left, 2 middle, 3 right.
Decision decide(int button, QPointF pos, const std::vector<Zone>& zones);

// The window system reports the pointer in device pixels; the desktop's coordinates are those
// divided by the screens' scale.
QPointF fromDevicePixels(QPointF pixels, double devicePixelRatio);

}  // namespace ZonePress
}  // namespace kestrelle

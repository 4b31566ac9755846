// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace kestrelle::HostScreens {

// The screens as a host that reads its Dock from outside Qt sees them (a bus, another process):
// for the hosts' entries, which hand them to hosts that have no display of their own.

// Where the primary screen's top-left lies in root-window pixels; the origin without a screen.
QPoint primaryOrigin();

// One screen in the pixels the desktop's buses speak, and the ratio of those pixels to Qt's
// points on it.
struct InPixels {
  QRect pixels;
  double ratio = 1;
};
// Every screen as it is now. Qt keeps a screen's top-left as the server has it and measures the
// rest in points.
std::vector<InPixels> inPixels();

}  // namespace kestrelle::HostScreens

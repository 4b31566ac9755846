// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace kestrelle {

// A screen as the panel's placement needs it: its whole area and the part that the desktop's
// bars leave free (a bar that reserves a strip of the edge holds the tray).
struct ScreenArea {
  QRect geometry;
  QRect available;
};

// Where the status item's panel goes (its top-left corner, in desktop coordinates), so that it
// hangs from the item that was clicked: beside the bar that holds the item, on the side towards
// the screen's middle (a tray at the bottom opens it upward), wholly on that screen.
// `icon` is the item's place on the desktop; a tray that does not tell it (a D-Bus tray) gives an
// empty rectangle, and then `click` (where the pointer was) stands for the item.
QPoint panelPosition(const QRect& icon, const QPoint& click, const QSize& panel,
                     const std::vector<ScreenArea>& screens);

// Where our own status button goes where no tray exists (its top-left corner): in the top-right
// corner of the part of the screen that the desktop's bars leave free, so that it covers none of
// a top bar's own menus (GNOME's system menu at the right end) nor a dock that reserves the right
// edge; on a bare screen, its own top-right corner. `side` is the button's size, `margin` its
// distance from the free area's right edge.
QPoint statusButtonPosition(const ScreenArea& screen, int side, int margin);

}  // namespace kestrelle

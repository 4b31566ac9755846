// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/panel_placement.h"

#include <algorithm>
#include <climits>

namespace kestrelle {
namespace {

// Between the panel and the bar it hangs from, and between the panel and a screen's side.
constexpr int kGap = 4;

// The screen that holds the point, else the nearest one: a point between screens still belongs
// to one of them.
const ScreenArea* screenFor(const QPoint& p, const std::vector<ScreenArea>& screens) {
  const ScreenArea* nearest = nullptr;
  long best = LONG_MAX;
  for (const ScreenArea& s : screens) {
    if (s.geometry.contains(p)) return &s;
    const long dx = std::max({s.geometry.left() - p.x(), 0, p.x() - s.geometry.right()});
    const long dy = std::max({s.geometry.top() - p.y(), 0, p.y() - s.geometry.bottom()});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = &s;
    }
  }
  return nearest;
}

// Lo wins when the range is too short for the panel: its top or left edge stays on screen.
int fit(int value, int lo, int hi) {
  return std::max(lo, std::min(value, hi));
}

}  // namespace

QPoint panelPosition(const QRect& icon, const QPoint& click, const QSize& panel,
                     const std::vector<ScreenArea>& screens) {
  const QRect anchor = icon.isEmpty() ? QRect(click, QSize(1, 1)) : icon;
  const QPoint c = anchor.center();
  const ScreenArea* screen = screenFor(c, screens);
  const QRect area = !screen ? QRect(c, QSize(1, 1))
                     : screen->available.isEmpty()
                         ? screen->geometry
                         : screen->available.intersected(screen->geometry);
  const int w = panel.width();
  const int h = panel.height();
  // Centred on the item across the bar, first; then beyond the bar, which lies where the item
  // sits outside the free area (a bar reserves its strip of the edge).
  int x = c.x() - w / 2;
  int y = c.y() - h / 2;
  if (c.y() < area.top()) {
    y = std::max(anchor.bottom() + 1, area.top()) + kGap;
  } else if (c.y() > area.bottom()) {
    y = std::min(anchor.top(), area.bottom() + 1) - kGap - h;
  } else if (c.x() < area.left()) {
    x = std::max(anchor.right() + 1, area.left()) + kGap;
  } else if (c.x() > area.right()) {
    x = std::min(anchor.left(), area.right() + 1) - kGap - w;
  } else if (c.y() > area.center().y()) {
    // A bar that reserves nothing (or our own item in the free area): above an item in the
    // lower half of the screen, below one in the upper half.
    y = anchor.top() - kGap - h;
  } else {
    y = anchor.bottom() + 1 + kGap;
  }
  x = fit(x, area.left() + kGap, area.right() + 1 - kGap - w);
  y = fit(y, area.top(), area.bottom() + 1 - h);
  return {x, y};
}

QPoint statusButtonPosition(const ScreenArea& screen, int side, int margin) {
  // A free area that is empty or lies off the screen (a workarea not yet set) says nothing.
  const QRect free = screen.available.intersected(screen.geometry);
  const QRect area = free.width() > side + margin && free.height() > side ? free : screen.geometry;
  return {area.right() + 1 - side - margin, area.top() + 2};
}

}  // namespace kestrelle

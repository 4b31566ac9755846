// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_items.h"

#include <QUrl>
#include <algorithm>

#include "dock/dock_source.h"

namespace kestrelle::Cinnamon {
namespace {

// Scaled about the top-left of the screen that holds its middle, as Qt keeps a screen's top-left
// where the server has it and measures the rest in points; unchanged on no screen.
QRectF inPoints(const QRectF& pixels, const std::vector<DashToDock::ScreenScale>& screens) {
  for (const DashToDock::ScreenScale& screen : screens) {
    if (!QRectF(screen.pixels).contains(pixels.center()) || !(screen.ratio > 0)) continue;
    const QPointF origin = screen.pixels.topLeft();
    return QRectF(origin + (pixels.topLeft() - origin) / screen.ratio,
                  pixels.size() / screen.ratio);
  }
  return pixels;
}

}  // namespace

std::vector<DockItem> dockItems(const std::vector<WindowList>& lists,
                                const DesktopFiles& desktopFile,
                                const std::vector<DashToDock::ScreenScale>& screens) {
  std::vector<DockItem> items;
  for (std::size_t dock = 0; dock < lists.size(); ++dock) {
    const WindowList& list = lists[dock];
    const bool along = horizontal(list.side);
    std::vector<const Button*> shown;
    for (const Button& b : list.buttons) {
      // A button not mapped, or not laid out yet (it grows from nothing as it is added), holds
      // no place a line could stand beside.
      if (b.shown && b.box.width() > 0 && b.box.height() > 0) shown.push_back(&b);
    }
    std::stable_sort(shown.begin(), shown.end(), [along](const Button* a, const Button* b) {
      return along ? a->box.x() < b->box.x() : a->box.y() < b->box.y();
    });
    for (const Button* b : shown) {
      // An icon that is not drawn yet, or not inside its button, says nothing of where the
      // button's middle is: the button's own extent then.
      const bool iconFits = b->icon.width() > 0 && b->icon.height() > 0 &&
                            b->box.adjusted(-1, -1, 1, 1).contains(b->icon);
      const QRectF across = iconFits ? b->icon : b->box;
      const QRectF pixels = along ? QRectF(b->box.x(), across.y(), b->box.width(), across.height())
                                  : QRectF(across.x(), b->box.y(), across.width(), b->box.height());
      const QRectF frame = inPoints(pixels, screens);
      const std::optional<QString> file = desktopFile ? desktopFile(b->app) : std::nullopt;
      const QString url = file ? QUrl::fromLocalFile(*file).toString() : QString();
      if (std::optional<DockItem> item = DockSources::item(b->app, {}, url, frame, int(dock)))
        items.push_back(std::move(*item));
    }
  }
  return items;
}

}  // namespace kestrelle::Cinnamon

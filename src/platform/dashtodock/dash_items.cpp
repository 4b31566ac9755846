// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/dash_items.h"

#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <algorithm>

#include "dock/dock_source.h"

namespace kestrelle::DashToDock {

// Turns the buttons of one dock read into the items to draw on. dockItems converts each button's
// pixel extents to points with toPoints, scales a measured icon by the same factor, and lets
// iconFrame choose between that icon and a centred square. iconAmong picks the icon out of the
// extents found inside a button, all in pixels. These functions share no state.
std::optional<QRect> iconAmong(const QRect& button,
                               const std::vector<std::optional<QRect>>& inside) {
  // A dot under a running app is a few pixels; the smallest icon Dash-to-Dock offers (16 px)
  // fills far more than a quarter of its button's short side.
  const int smallest = std::max(9, std::min(button.width(), button.height()) / 4);
  std::optional<QRect> icon;
  for (const std::optional<QRect>& one : inside) {
    if (!one || one->width() != one->height() || one->width() < smallest || !button.contains(*one))
      continue;
    // The strict comparison keeps the first of several squares of equal size.
    if (!icon || one->width() < icon->width()) icon = *one;
  }
  return icon;
}

QRectF toPoints(const QRect& pixels, const std::vector<ScreenScale>& screens) {
  for (const ScreenScale& screen : screens) {
    // A ratio of zero, below zero or NaN skips the screen, so the division below is never by zero.
    if (!screen.pixels.contains(pixels.center()) || !(screen.ratio > 0)) continue;
    const QPointF origin = screen.pixels.topLeft();
    // With a screen at 1920,0 and ratio 2, a 128×184 button at 2020,100 becomes 64×92 at 1970,50.
    return QRectF(origin + (QPointF(pixels.topLeft()) - origin) / screen.ratio,
                  QSizeF(pixels.size()) / screen.ratio);
  }
  return QRectF(pixels);
}

QRectF iconFrame(const QRectF& button, const std::optional<QRectF>& icon, int iconSize) {
  if (icon && icon->isValid()) return *icon;
  const double shortSide = std::min(button.width(), button.height());
  // A 64×92 button gives 48 either way: from an icon size of 48, or as 64 - 2 * 8. The floor of 1
  // keeps the square valid in a tiny button.
  const double side = std::max(1.0, iconSize > 0 ? std::min<double>(iconSize, shortSide)
                                                 : shortSide - 2 * kFallbackIconPadding);
  return QRectF(button.x() + (button.width() - side) / 2.0,
                button.y() + (button.height() - side) / 2.0, side, side);
}

std::vector<DockItem> dockItems(const std::vector<Atspi::DockClient::Button>& buttons,
                                const QStringList& keys, const std::vector<ScreenScale>& screens,
                                int iconSize) {
  std::vector<DockItem> items;
  items.reserve(buttons.size());
  for (std::size_t i = 0; i < buttons.size() && qsizetype(i) < keys.size(); ++i) {
    const Atspi::DockClient::Button& button = buttons[i];
    const QString& key = keys[qsizetype(i)];
    // The icon is scaled with the screen that holds its button, so that both land alike.
    std::optional<QRectF> icon;
    if (button.icon) {
      const QRectF whole = toPoints(button.extents, screens);
      // Points per pixel, the inverse of ScreenScale::ratio: 128 pixels shown as 64 points give
      // 0.5, so an icon 16,44 pixels in lands 8,22 points in. A zero width falls back to 1.
      const double ratio = button.extents.width() > 0 ? whole.width() / button.extents.width() : 1;
      icon = QRectF(
          whole.topLeft() + QPointF(button.icon->topLeft() - button.extents.topLeft()) * ratio,
          QSizeF(button.icon->size()) * ratio);
    }
    const QString url =
        key.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(key).toString() : QString();
    // A button that yields no item is dropped, so an item's index may differ from its button's.
    if (std::optional<DockItem> item = DockSources::item(
            button.name, {}, url, iconFrame(toPoints(button.extents, screens), icon, iconSize),
            button.dock))
      items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace kestrelle::DashToDock

/*
 * Turns one read's buttons into Dock items, pairing them with keys by index. Pixels become points
 * before the icon's square is cut out, because the padding is in points.
 */
#include "platform/dashtodock/dash_items.h"

#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <algorithm>

namespace kestrelle::DashToDock {

QRectF toPoints(const QRect& pixels, const std::vector<ScreenScale>& screens) {
  for (const ScreenScale& screen : screens) {
    if (!screen.pixels.contains(pixels.center()) || !(screen.ratio > 0)) continue;
    const QPointF origin = screen.pixels.topLeft();
    // At ratio 2 on a screen starting at x 1920, a button at 2020 lands at 1920 + 100 / 2 = 1970.
    return QRectF(origin + (QPointF(pixels.topLeft()) - origin) / screen.ratio,
                  QSizeF(pixels.size()) / screen.ratio);
  }
  return QRectF(pixels);
}

QRectF iconFrame(const QRectF& button) {
  // A button 12 points wide would give 12 - 16 = -4; the floor keeps the side at 1.
  const double side = std::max(1.0, std::min(button.width(), button.height()) - 2 * kIconPadding);
  return QRectF(button.x() + (button.width() - side) / 2.0,
                button.y() + (button.height() - side) / 2.0, side, side);
}

std::vector<PresentedDock::Item> presentedItems(
    const std::vector<Atspi::DockClient::Button>& buttons, const QStringList& keys,
    const std::vector<ScreenScale>& screens) {
  std::vector<PresentedDock::Item> items;
  items.reserve(buttons.size());
  // Stops at the shorter list: a button without a key yields no item.
  for (std::size_t i = 0; i < buttons.size() && qsizetype(i) < keys.size(); ++i) {
    const QString& key = keys[qsizetype(i)];
    items.push_back(
        {.title = buttons[i].name,
         .subrole = {},
         .url = key.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(key).toString() : QString(),
         .frame = iconFrame(toPoints(buttons[i].extents, screens)),
         .dock = buttons[i].dock});
  }
  return items;
}

}  // namespace kestrelle::DashToDock

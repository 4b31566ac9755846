#include "platform/dashtodock/dash_items.h"

#include <QUrl>
#include <algorithm>

namespace kestrelle::DashToDock {

QRectF iconFrame(const QRect& button) {
  const int side = std::max(1, std::min(button.width(), button.height()) - 2 * kIconPadding);
  return QRectF(button.x() + (button.width() - side) / 2.0,
                button.y() + (button.height() - side) / 2.0, side, side);
}

std::vector<PresentedDock::Item> presentedItems(
    const std::vector<Atspi::DockClient::Button>& buttons, const QStringList& keys) {
  std::vector<PresentedDock::Item> items;
  items.reserve(buttons.size());
  for (std::size_t i = 0; i < buttons.size() && qsizetype(i) < keys.size(); ++i) {
    const QString& key = keys[qsizetype(i)];
    items.push_back(
        {.title = buttons[i].name,
         .subrole = {},
         .url = key.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(key).toString() : QString(),
         .frame = iconFrame(buttons[i].extents),
         .dock = buttons[i].dock});
  }
  return items;
}

}  // namespace kestrelle::DashToDock

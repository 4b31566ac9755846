// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_reader.h"

#include <QHash>
#include <cmath>

#include "dock/item_key.h"

namespace kestrelle::DockReader {
namespace {

std::vector<ax::Element> childrenOf(ax::Client& client, ax::Element element) {
  std::optional<std::vector<ax::Element>> kids = client.children(element);
  return kids ? std::move(*kids) : std::vector<ax::Element>{};
}

// No screen is a million points across. A frame beyond that, or one that is not a number at all,
// is a Dock that reports nonsense; it would also overflow the integer pixels a window is placed
// at, so such an item is passed over like any other item that does not read.
constexpr double kMaxCoordinate = 1e6;

bool plausible(double v) {
  return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}

// The Dock reports the same URLs at every read, and parsing one costs more than the request that
// brought it: each URL is standardised once.
std::optional<QString> pathOf(const QString& url) {
  static QHash<QString, std::optional<QString>> known;
  if (const auto it = known.constFind(url); it != known.cend()) return *it;
  if (known.size() >= 4096) known.clear();
  return *known.insert(url, standardizedPath(url));
}

// A URL of another scheme than file (a Plank docklet's docklet://clock, a web link) names no file:
// the URL itself is the item's key. A string without a scheme is a plain path.
bool namesNoFile(const QString& url) {
  const qsizetype colon = url.indexOf(QLatin1Char(':'));
  if (colon <= 0 || !url.front().isLetter()) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    const QChar c = url[i];
    if (!c.isLetterOrNumber() && c != QLatin1Char('+') && c != QLatin1Char('-') &&
        c != QLatin1Char('.'))
      return false;
  }
  return url.left(colon).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
}

std::optional<DockItem> itemFrom(const std::vector<ax::Value>& values) {
  if (values.size() != 5) return std::nullopt;
  DockItem item;
  if (const auto* title = std::get_if<QString>(&values[0])) item.title = *title;
  if (const auto* subrole = std::get_if<QString>(&values[1])) item.subrole = *subrole;
  const auto* origin = std::get_if<QPointF>(&values[2]);
  const auto* size = std::get_if<QSizeF>(&values[3]);
  if (!origin || !size) return std::nullopt;
  if (!plausible(origin->x()) || !plausible(origin->y()) || !plausible(size->width()) ||
      !plausible(size->height()))
    return std::nullopt;
  std::optional<QString> foreign;
  if (const auto* url = std::get_if<ax::UrlValue>(&values[4])) {
    if (namesNoFile(url->url))
      foreign = url->url;
    else
      item.path = pathOf(url->url);
  }
  item.key = item.path ? *item.path : foreign ? *foreign : QStringLiteral("title:") + item.title;
  item.frame = QRectF(*origin, *size);
  return item;
}

}  // namespace

const QStringList& attributeNames() {
  static const QStringList names = {"AXTitle", "AXSubrole", "AXPosition", "AXSize", "AXURL"};
  return names;
}

std::optional<std::vector<DockItem>> items(ax::Client& client, Lists which) {
  const std::optional<ax::Element> app = client.dockApplication();
  if (!app) return std::nullopt;

  std::vector<ax::Element> lists;
  for (ax::Element child : childrenOf(client, *app)) {
    const std::optional<ax::Value> role = client.attribute(child, QStringLiteral("AXRole"));
    const auto* text = role ? std::get_if<QString>(&*role) : nullptr;
    if (text && *text == QLatin1String("AXList")) {
      lists.push_back(child);
      if (which == Lists::First) break;
    }
  }
  if (lists.empty()) return std::nullopt;

  std::vector<DockItem> result;
  for (std::size_t dock = 0; dock < lists.size(); ++dock) {
    for (const std::optional<std::vector<ax::Value>>& values :
         client.attributesOfEach(childrenOf(client, lists[dock]), attributeNames())) {
      if (!values) continue;
      if (std::optional<DockItem> item = itemFrom(*values)) {
        item->dock = int(dock);
        result.push_back(std::move(*item));
      }
    }
  }
  return result;
}

}  // namespace kestrelle::DockReader

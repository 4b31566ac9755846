// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_source.h"

#include <QHash>
#include <cmath>

#include "dock/item_key.h"

namespace kestrelle::DockSources {
namespace {

// No screen is a million points across. A frame beyond that, or one that is not a number at all,
// is a Dock that reports nonsense; it would also overflow the integer pixels a window is placed
// at, so such an item is passed over like any other item that does not read.
constexpr double kMaxCoordinate = 1e6;

bool plausible(double v) {
  return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}

// A Dock reports the same URLs at every read, and parsing one costs more than the request that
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

}  // namespace

std::optional<DockItem> item(const QString& title, const QString& subrole, const QString& url,
                             const QRectF& frame, int dock) {
  if (!plausible(frame.x()) || !plausible(frame.y()) || !plausible(frame.width()) ||
      !plausible(frame.height()))
    return std::nullopt;
  DockItem item;
  item.title = title;
  item.subrole = subrole;
  std::optional<QString> foreign;
  if (!url.isEmpty()) {
    if (namesNoFile(url))
      foreign = url;
    else
      item.path = pathOf(url);
  }
  item.key = item.path ? *item.path : foreign ? *foreign : QStringLiteral("title:") + title;
  item.frame = frame;
  item.dock = dock;
  return item;
}

}  // namespace kestrelle::DockSources

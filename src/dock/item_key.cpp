// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/item_key.h"

#include <QUrl>

namespace kestrelle {

std::optional<QString> standardizedPath(const QString& urlString) {
  if (urlString.isEmpty()) return std::nullopt;
  const QUrl url(urlString, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded);
  if (path.isEmpty()) return std::nullopt;
  // Qt keeps ".." segments that climb above the root; a file URL's standardisation drops them,
  // as the root's parent is the root.
  while (path == QLatin1String("/..") || path.startsWith(QLatin1String("/../"))) path.remove(0, 3);
  if (path.isEmpty()) path = QStringLiteral("/");
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

}  // namespace kestrelle

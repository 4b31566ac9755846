// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/desktop_id.h"

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrelle::DesktopId {
namespace {

constexpr char kSuffix[] = ".desktop";

// Anything at the path, a dangling link excepted: lstat would find the link, stat what it leads
// to, and GLib reads what it leads to.
bool exists(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isFolder(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file for `rest` of an id under `folder`: `rest` itself, else each dash that names a folder
// here taken as that folder, leftmost first. Depth is bounded by the number of dashes.
std::optional<QString> findIn(const QString& folder, const QString& rest) {
  const QString flat = folder + '/' + rest;
  if (exists(flat)) return flat;
  const qsizetype stem = rest.size() - qsizetype(sizeof kSuffix - 1);
  for (qsizetype dash = rest.indexOf('-'); dash > 0 && dash + 1 < stem;
       dash = rest.indexOf('-', dash + 1)) {
    const QString sub = folder + '/' + rest.first(dash);
    if (!isFolder(sub)) continue;
    if (std::optional<QString> found = findIn(sub, rest.sliced(dash + 1))) return found;
  }
  return std::nullopt;
}

}  // namespace

QStringList applicationDirs(const QString& dataHome, const QString& dataDirs, const QString& home) {
  QStringList data;
  data.append(QDir::isAbsolutePath(dataHome) ? dataHome : home + "/.local/share");
  const QString dirs =
      dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs;
  for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(dir)) data.append(dir);
  }
  QStringList out;
  for (const QString& dir : data) {
    const QString apps = QDir::cleanPath(dir + "/applications");
    if (!out.contains(apps)) out.append(apps);
  }
  return out;
}

QStringList applicationDirs() {
  // Qt's reading of the same variables, which the Dash-to-Dock host's scan of every entry uses
  // too: the two must find the same path for an app, or its lines would not follow it.
  QStringList out;
  for (const QString& dir :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString apps = QDir::cleanPath(dir + "/applications");
    if (!out.contains(apps)) out.append(apps);
  }
  return out;
}

bool isValid(const QString& id) {
  return id.size() > qsizetype(sizeof kSuffix - 1) && id.endsWith(QLatin1String(kSuffix)) &&
         !id.startsWith('.') && !id.contains('/') && !id.contains(QChar(0));
}

std::optional<QString> resolve(const QString& id, const QStringList& dirs) {
  if (!isValid(id)) return std::nullopt;
  for (const QString& dir : dirs) {
    if (std::optional<QString> found = findIn(dir, id)) return found;
  }
  return std::nullopt;
}

}  // namespace kestrelle::DesktopId

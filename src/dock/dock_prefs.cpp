// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_prefs.h"

#include <QFileInfo>

#include "dock/item_key.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"

namespace kestrelle::DockPrefs {
namespace {

// Reads and rewrites the Dock's list of kept apps through its preferences domain, and picks single
// tiles apart without altering them. Values are type-checked before use, so one of another shape
// gives absent or false, not a converted default. backUpOnce() stores whatever list it is handed,
// so it has to get the list as read, before writeApps() replaces it; restartDock() belongs after
// the write. The restarter is the one piece of state kept here.
std::function<void()>& restarterSlot() {
  static std::function<void()> restarter;
  return restarter;
}

PrefsDomain& dockDomain() {
  return Preferences::domain(QString::fromLatin1(kDockDomain));
}

}  // namespace

std::optional<QVariantList> appsFrom(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QVariantList apps = value.toList();
  // One tile that is not a dictionary rejects the whole list: two dictionaries and a string give
  // absent, not two tiles, since writing back a shortened list would lose the third.
  for (const QVariant& tile : apps) {
    if (tile.typeId() != QMetaType::QVariantMap) return std::nullopt;
  }
  return apps;
}

std::optional<QVariantList> readApps() {
  PrefsDomain& dock = dockDomain();
  dock.synchronize();
  return appsFrom(dock.objectForKey(QString::fromLatin1(appsKey)));
}

bool writeApps(const QVariantList& apps) {
  PrefsDomain& dock = dockDomain();
  const bool written = dock.setObject(QString::fromLatin1(appsKey), apps);
  dock.synchronize();
  return written;
}

// A missing key gives an invalid variant, which fails the same type test as an ill-typed value. A
// tile from newSpacerTile() stops at file-data, as its tile-data is empty, and so has no key.
std::optional<QString> keyOf(const QVariantMap& tile) {
  const QVariant tileData = tile.value(QString::fromLatin1(tileDataKey));
  if (tileData.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant fileData = tileData.toMap().value(QString::fromLatin1(fileDataKey));
  if (fileData.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant url = fileData.toMap().value(QString::fromLatin1(urlStringKey));
  if (url.typeId() != QMetaType::QString) return std::nullopt;
  return standardizedPath(url.toString());
}

std::optional<QString> keyOf(const QVariant& tile) {
  if (tile.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return keyOf(tile.toMap());
}

bool isSpacer(const QVariantMap& tile) {
  const QVariant type = tile.value(QString::fromLatin1(tileTypeKey));
  if (type.typeId() != QMetaType::QString) return false;
  const QString t = type.toString();
  return t == QLatin1String(smallSpacerType) || t == QLatin1String(spacerType);
}

bool isSpacer(const QVariant& tile) {
  return tile.typeId() == QMetaType::QVariantMap && isSpacer(tile.toMap());
}

QVariantMap newSpacerTile() {
  return QVariantMap{{QString::fromLatin1(tileDataKey), QVariantMap{}},
                     {QString::fromLatin1(tileTypeKey), QString::fromLatin1(smallSpacerType)}};
}

QString backupPath() {
  return Paths::applicationSupportDir() + '/' + QLatin1String(backupFolder) + '/' +
         QLatin1String(backupFileName);
}

void backUpOnce(const QVariantList& apps) {
  const QString path = backupPath();
  // Existence alone decides, so the first list saved stays and later calls leave it untouched.
  if (QFileInfo::exists(path)) return;
  // Creates the folder on the way; temporary file and rename, so no half-written backup.
  plist::writeFileAtomically(path, apps);
}

void restartDock() {
  // An empty std::function tests false; calling it would throw.
  if (const auto& restarter = restarterSlot()) restarter();
}

void setRestarter(std::function<void()> restarter) {
  restarterSlot() = std::move(restarter);
}

}  // namespace kestrelle::DockPrefs

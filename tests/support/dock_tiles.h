// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// Tiles and Dock lists for the Dock rearrangement tests.

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include "dock/dock_prefs.h"
#include "settings/paths.h"
#include "settings/plist.h"

namespace dock_tiles {

// An app tile as the Dock writes it, with the keys the system never names.
inline QVariantMap app(const QString& name, const QString& bundleId = {},
                       const QString& folder = "/Applications") {
  QVariantMap data{
      {"file-data", QVariantMap{{"_CFURLString",
                                 "file://" + folder + "/" +
                                     QString::fromLatin1(QUrl::toPercentEncoding(name)) + ".app/"},
                                {"_CFURLStringType", qlonglong(15)}}},
      {"file-type", qlonglong(41)},
      {"file-label", name},
  };
  if (!bundleId.isEmpty()) data.insert("bundle-identifier", bundleId);
  return QVariantMap{{"GUID", qlonglong(qHash(name) & 0x7fffffff)},
                     {"tile-data", data},
                     {"tile-type", "file-tile"}};
}

// A tile carrying every kind of value the Dock may store and the system does not know.
inline QVariantMap exoticApp(const QString& name, const QString& bundleId) {
  QVariantMap tile = app(name, bundleId);
  QVariantMap data = tile["tile-data"].toMap();
  data.insert("book", QByteArray("\x00\x01\xfe\xff book", 9));
  data.insert("file-mod-date", QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
  data.insert("dock-extra", false);
  data.insert("nested", QVariantMap{{"list", QVariantList{qlonglong(-3), 0.25, "x"}},
                                    {"inner", QVariantMap{{"real", 3.0}}}});
  tile.insert("tile-data", data);
  tile.insert("GUID", qlonglong(4063542786));
  tile.insert("scale", 1.5);
  return tile;
}

inline QVariantMap spacer(const QString& type = "small-spacer-tile") {
  return QVariantMap{{"tile-data", QVariantMap{}}, {"tile-type", type}};
}

inline QString key(const QString& name, const QString& folder = "/Applications") {
  return folder + "/" + name + ".app";
}

// Short notation of a list: app names by file-label, "_" for a small spacer, "=" for a large one.
inline QStringList names(const QVariantList& apps) {
  QStringList out;
  for (const QVariant& v : apps) {
    const QVariantMap t = v.toMap();
    if (!kestrelle::DockPrefs::isSpacer(t)) {
      out << t["tile-data"].toMap()["file-label"].toString();
    } else {
      out << (t["tile-type"] == "spacer-tile" ? "=" : "_");
    }
  }
  return out;
}

// The list of a short notation: app names, "_" for a small spacer, "=" for a large one.
inline QVariantList fromNames(const QStringList& notation) {
  QVariantList apps;
  for (const QString& n : notation) {
    if (n == "_" || n == "=") {
      apps << spacer(n == "_" ? "small-spacer-tile" : "spacer-tile");
    } else {
      apps << app(n);
    }
  }
  return apps;
}

// A bundle in the simulated root with the given Info.plist.
inline void installBundle(const QString& macPath, const QVariantMap& info) {
  kestrelle::plist::writeFileAtomically(kestrelle::Paths::simPath(macPath) + "/Contents/Info.plist",
                                        info);
}

}  // namespace dock_tiles

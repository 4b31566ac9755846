// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/desktop_app_keys.h"

#include <QStringDecoder>

namespace kestrelle::DesktopAppKeys {

// Turns the names on a Dock's buttons into item keys by way of desktop entries the caller has
// already collected; no file is opened here. idOf and nameIn work out the id and shown name of an
// entry, and keysFor joins entries, favourites and buttons on them. Entries must come in
// search-path order, because the first one with an id hides the later ones.
QString idOf(const QString& relative) {
  QString id = relative;
  id.replace(QLatin1Char('/'), QLatin1Char('-'));
  return id;
}

QString nameIn(const QByteArray& desktopEntry, const QString& locale) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(desktopEntry);
  // Text with invalid UTF-8 is dropped whole, so no name with replacement characters gets into a
  // key lookup.
  if (utf8.hasError()) return {};
  // "de_DE.UTF-8@euro": the language with its country, then the language alone.
  QString lang = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  const QString language = lang.section(QLatin1Char('_'), 0, 0);
  // "de_DE.UTF-8" gives the full form "de_DE" and the language "de"; a plain "de" leaves the full
  // form empty, and only Name[de] is tried.
  const QString full = lang == language ? QString() : lang;
  QString plain, withLanguage, withFull;
  bool inGroup = false;
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Other groups, such as those for actions, have Name lines of their own that must not
      // replace the app's.
      inGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    // A quick filter only: "Names=" passes it too and is turned away by the exact comparisons
    // below.
    if (!inGroup || !line.startsWith(QLatin1String("Name"))) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QStringView key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed().toString();
    if (key == QLatin1String("Name"))
      plain = value;
    else if (!language.isEmpty() && key == QString(QLatin1String("Name[") + language + ']'))
      withLanguage = value;
    else if (!full.isEmpty() && key == QString(QLatin1String("Name[") + full + ']'))
      withFull = value;
  }
  return !withFull.isEmpty() ? withFull : !withLanguage.isEmpty() ? withLanguage : plain;
}

QStringList keysFor(const QStringList& buttonNames, const QStringList& favoriteIds,
                    const std::vector<Entry>& entries) {
  // The pointers lead into `entries`, which must stay unchanged while the map is in use.
  QHash<QString, const Entry*> byId;
  QHash<QString, QString> byName;  // shown name -> path, the first entry per name
  for (const Entry& entry : entries) {
    if (!byId.contains(entry.id)) byId.insert(entry.id, &entry);
  }
  for (const Entry& entry : entries) {
    // Only the entry the id resolves to speaks for it: a shadowed copy further down the search
    // path is not what the desktop runs.
    if (byId.value(entry.id) == &entry && !entry.name.isEmpty() && !byName.contains(entry.name))
      byName.insert(entry.name, entry.path);
  }
  // Kept apart from byName so that a favourite beats an earlier entry with the same shown name.
  QHash<QString, QString> favoriteByName;
  for (const QString& id : favoriteIds) {
    const Entry* entry = byId.value(id);
    if (entry && !entry->name.isEmpty() && !favoriteByName.contains(entry->name))
      favoriteByName.insert(entry->name, entry->path);
  }
  QStringList keys;
  keys.reserve(buttonNames.size());
  for (const QString& name : buttonNames) {
    if (const auto it = favoriteByName.constFind(name); it != favoriteByName.cend())
      keys << *it;
    else if (const auto found = byName.constFind(name); found != byName.cend())
      keys << *found;
    else
      keys << QStringLiteral("title:") + name;
  }
  return keys;
}

}  // namespace kestrelle::DesktopAppKeys

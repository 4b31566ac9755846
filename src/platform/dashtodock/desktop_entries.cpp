// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace kestrelle::DashToDock {
namespace {

// Builds the list of installed desktop entries by walking the applications folder of each data
// dir, subfolders included. The locale is settled once, then each file yields its id, path and
// shown name. An id present in two data dirs is listed twice, the earlier dir's first.
constexpr int kMaxEntries = 8192;
constexpr qint64 kMaxEntryBytes = 256 * 1024;

// The language the shell shows names in, as gettext picks it.
QString messagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // Set but empty counts as unset: LC_ALL="" with LANG=de_DE.UTF-8 gives the latter.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  return {};
}

}  // namespace

std::vector<DesktopAppKeys::Entry> desktopEntries() {
  std::vector<DesktopAppKeys::Entry> entries;
  const QString locale = messagesLocale();
  for (const QString& dataDir :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QDir applications(dataDir + QStringLiteral("/applications"));
    if (!applications.exists()) continue;
    QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    // The cap counts across all folders, so once it is reached the later ones add nothing.
    while (it.hasNext() && int(entries.size()) < kMaxEntries) {
      const QString path = it.next();
      QFile file(path);
      if (file.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly)) continue;
      // idOf gets the path below applications, such as kde/foo.desktop, not the bare file name.
      entries.push_back({DesktopAppKeys::idOf(applications.relativeFilePath(path)),
                         QDir::cleanPath(path),
                         DesktopAppKeys::nameIn(file.read(kMaxEntryBytes), locale)});
    }
  }
  return entries;
}

}  // namespace kestrelle::DashToDock

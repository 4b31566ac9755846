// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/login_item.h"

// The command line the desktop would run for the autostart entry: its Exec key split by the
// desktop-entry rules (the string escapes, then double quotes with their backslash escapes, and a
// doubled percent sign as one). Empty when there is no entry or no Exec.
inline QStringList autostartCommand() {
  QFile file(kestrelle::LoginItem::entryPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString exec;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    if (line.startsWith(QLatin1String("Exec="))) exec = line.mid(5);
  exec.replace(QLatin1String("\\\\"), QLatin1String("\\"));
  QStringList words;
  QString word;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted && c == u'\\' && i + 1 < exec.size()) {
      word += exec[++i];
    } else if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (c == u' ' && !quoted) {
      if (any || !word.isEmpty()) words << word;
      word.clear();
      any = false;
    } else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') {
      word += c;
      ++i;
    } else {
      word += c;
    }
  }
  if (any || !word.isEmpty()) words << word;
  return words;
}

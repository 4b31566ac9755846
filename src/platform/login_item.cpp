// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/login_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/paths.h"
#include "settings/regular_file.h"

namespace kestrelle::LoginItem {
namespace {

// An autostart entry is a few lines; anything much bigger is not one.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

enum class Found { nothing, ours, foreign, unreachable };
// Why the path could not be looked at, for Found::unreachable.
int lookError = 0;

// Earlier versions wrote the same entry without the mark. Byte for byte that entry, whatever its
// Exec line, is still ours: otherwise the switch could never turn it off again.
bool isUnmarkedEntryOfOurs(const QByteArray& text) {
  static const QByteArray before =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Kestrelle\n"
      "Comment=Separator lines between the icons of the Dock\n"
      "Exec=";
  static const QByteArray after =
      "\n"
      "Icon=kestrelle\n"
      "Terminal=false\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n";
  if (!text.startsWith(before) || !text.endsWith(after)) return false;
  const QByteArray exec = text.mid(before.size(), text.size() - before.size() - after.size());
  return exec.startsWith('"') && exec.endsWith('"') && exec.size() >= 2 && !exec.contains('\n');
}

// What stands at an entry's path. Only a plain file carrying our mark is ours: a symbolic link
// is someone's arrangement even when it points at an entry of ours.
Found whatIsThere(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    lookError = errno;
    return lookError == ENOENT ? Found::nothing : Found::unreachable;
  }
  if (!S_ISREG(st.st_mode)) return Found::foreign;
  const std::optional<QByteArray> text = RegularFile::read(path, kMaxEntryBytes, O_NOFOLLOW);
  if (!text) return Found::foreign;
  return parseEntry(*text).ours || isUnmarkedEntryOfOurs(*text) ? Found::ours : Found::foreign;
}

bool blocks(Found found) {
  return found == Found::foreign || found == Found::unreachable;
}

QString refusal(Found found, const QString& path) {
  if (found == Found::unreachable)
    return QCoreApplication::translate("LoginItem", "%1 could not be looked at: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(lookError)));
  return QCoreApplication::translate(
             "LoginItem",
             "%1 was not written by Kestrelle, so it is left as it is. Edit or remove it "
             "yourself to change what opens at login.")
      .arg(path);
}

bool enabledAt(const QString& path) {
  // Read through a link: whatever the desktop would start counts, whoever wrote it.
  const std::optional<QByteArray> text = RegularFile::read(path, kMaxEntryBytes);
  return text && !parseEntry(*text).hidden;
}

}  // namespace

QString entryPath() {
  return Paths::autostartDir() + QStringLiteral("/org.kestrelle.Kestrelle.desktop");
}

QString oldEntryPath() {
  return Paths::autostartDir() + QStringLiteral("/kestrelle.desktop");
}

void adoptOldEntry() {
  if (whatIsThere(oldEntryPath()) != Found::ours) return;
  switch (whatIsThere(entryPath())) {
    case Found::nothing:
      // Moved as it is: its Exec line (the path, a --dock) and any edit of the user's stay. A
      // link never replaces an entry that turned up meanwhile; where none can be made, the old
      // name keeps working.
      if (::link(QFile::encodeName(oldEntryPath()).constData(),
                 QFile::encodeName(entryPath()).constData()) == 0)
        QFile::remove(oldEntryPath());
      break;
    case Found::ours:
    case Found::foreign:
      // The entry under the new name starts Kestrelle already; a second would start it twice.
      QFile::remove(oldEntryPath());
      break;
    case Found::unreachable:
      break;
  }
}

EntryInfo parseEntry(const QByteArray& text) {
  EntryInfo info;
  bool inMainGroup = false;
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    // Spaces around the equals sign are not part of the key or the value.
    const QByteArray key = line.left(eq).trimmed();
    const QByteArray value = line.mid(eq + 1).trimmed();
    if (key == "Hidden" && value == "true") info.hidden = true;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") info.hidden = true;
    if (key == kOwnMark && value == "true") info.ours = true;
  }
  return info;
}

bool isEnabled() {
  return enabledAt(entryPath()) || enabledAt(oldEntryPath());
}

QString quoteExec(const QString& path) {
  // Inside double quotes, ", `, $ and \ take a backslash; then the string rules double every
  // backslash, and a percent sign is written twice so it is never a field code.
  QString quoted;
  for (const QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + u'"';
}

QString entryText(const QString& executable, const QStringList& arguments) {
  // Line breaks would start new keys; a path or an argument never legitimately holds one.
  const auto oneLine = [](QString text) { return text.remove(u'\n').remove(u'\r'); };
  QString command = quoteExec(oneLine(executable));
  for (const QString& argument : arguments) command += u' ' + quoteExec(oneLine(argument));
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Kestrelle\n"
             "Comment=Separator lines between the icons of the Dock\n"
             "Exec=%1\n"
             "Icon=org.kestrelle.Kestrelle\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "X-GNOME-Autostart-enabled=true\n"
             "%2=true\n")
      .arg(command, QString::fromLatin1(kOwnMark));
}

std::optional<QString> enable(const QString& executable, const QStringList& arguments) {
  const QString dir = Paths::autostartDir();
  if (!QDir().mkpath(dir))
    return QCoreApplication::translate("LoginItem", "The folder %1 could not be created.").arg(dir);
  // The user's own entry under the old name starts Kestrelle already: a second would start it
  // twice.
  for (const QString& path : {entryPath(), oldEntryPath()})
    if (const Found found = whatIsThere(path); blocks(found)) return refusal(found, path);
  QSaveFile f(entryPath());
  if (!f.open(QIODevice::WriteOnly)) return f.errorString();
  f.write(entryText(executable, arguments).toUtf8());
  if (!f.commit()) return f.errorString();
  if (whatIsThere(oldEntryPath()) == Found::ours) QFile::remove(oldEntryPath());
  return std::nullopt;
}

std::optional<QString> disable() {
  // Both names are looked at before either is removed: an entry of the user's that would still
  // start Kestrelle fails the switch as a whole.
  const QString paths[] = {entryPath(), oldEntryPath()};
  Found found[2];
  for (int i = 0; i < 2; ++i)
    if (found[i] = whatIsThere(paths[i]); blocks(found[i])) return refusal(found[i], paths[i]);
  for (int i = 0; i < 2; ++i) {
    if (found[i] != Found::ours) continue;
    QFile f(paths[i]);
    if (!f.remove()) return f.errorString();
  }
  return std::nullopt;
}

}  // namespace kestrelle::LoginItem

#include "platform/login_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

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

// What stands at the entry's path. Only a plain file carrying our mark is ours: a symbolic link
// is someone's arrangement even when it points at an entry of ours.
Found whatIsThere() {
  struct stat st {};
  if (::lstat(QFile::encodeName(entryPath()).constData(), &st) != 0) {
    lookError = errno;
    return lookError == ENOENT ? Found::nothing : Found::unreachable;
  }
  if (!S_ISREG(st.st_mode)) return Found::foreign;
  const std::optional<QByteArray> text = RegularFile::read(entryPath(), kMaxEntryBytes, O_NOFOLLOW);
  if (!text) return Found::foreign;
  return parseEntry(*text).ours || isUnmarkedEntryOfOurs(*text) ? Found::ours : Found::foreign;
}

QString refusal(Found found) {
  if (found == Found::unreachable)
    return QCoreApplication::translate("LoginItem", "%1 could not be looked at: %2")
        .arg(entryPath(), QString::fromLocal8Bit(std::strerror(lookError)));
  return QCoreApplication::translate(
             "LoginItem",
             "%1 was not written by Kestrelle, so it is left as it is. Edit or remove it "
             "yourself to change what opens at login.")
      .arg(entryPath());
}

}  // namespace

QString entryPath() {
  return Paths::autostartDir() + QStringLiteral("/kestrelle.desktop");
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
  // Read through a link: whatever the desktop would start counts, whoever wrote it.
  const std::optional<QByteArray> text = RegularFile::read(entryPath(), kMaxEntryBytes);
  return text && !parseEntry(*text).hidden;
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

QString entryText(const QString& executable) {
  // Line breaks would start new keys; a path never legitimately holds one.
  QString path = executable;
  path.remove(u'\n').remove(u'\r');
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Kestrelle\n"
             "Comment=Separator lines between the icons of the Dock\n"
             "Exec=%1\n"
             "Icon=kestrelle\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "X-GNOME-Autostart-enabled=true\n"
             "%2=true\n")
      .arg(quoteExec(path), QString::fromLatin1(kOwnMark));
}

std::optional<QString> enable(const QString& executable) {
  const QString dir = Paths::autostartDir();
  if (!QDir().mkpath(dir))
    return QCoreApplication::translate("LoginItem", "The folder %1 could not be created.").arg(dir);
  if (const Found found = whatIsThere(); found == Found::foreign || found == Found::unreachable)
    return refusal(found);
  QSaveFile f(entryPath());
  if (!f.open(QIODevice::WriteOnly)) return f.errorString();
  f.write(entryText(executable).toUtf8());
  if (!f.commit()) return f.errorString();
  return std::nullopt;
}

std::optional<QString> disable() {
  switch (const Found found = whatIsThere()) {
    case Found::nothing:
      return std::nullopt;
    case Found::foreign:
    case Found::unreachable:
      return refusal(found);
    case Found::ours:
      break;
  }
  QFile f(entryPath());
  if (!f.remove()) return f.errorString();
  return std::nullopt;
}

}  // namespace kestrelle::LoginItem

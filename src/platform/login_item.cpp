#include "platform/login_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "settings/paths.h"

namespace kestrelle::LoginItem {

QString entryPath() {
  return Paths::autostartDir() + QStringLiteral("/kestrelle.desktop");
}

bool isEnabled() {
  QFile f(entryPath());
  if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly)) return false;
  // A desktop that hides an entry does not start it.
  for (const QByteArray& raw : f.read(64 * 1024).split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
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
             "X-GNOME-Autostart-enabled=true\n")
      .arg(quoteExec(path));
}

std::optional<QString> enable(const QString& executable) {
  const QString dir = Paths::autostartDir();
  if (!QDir().mkpath(dir)) return QStringLiteral("The folder %1 could not be created.").arg(dir);
  QSaveFile f(entryPath());
  if (!f.open(QIODevice::WriteOnly)) return f.errorString();
  f.write(entryText(executable).toUtf8());
  if (!f.commit()) return f.errorString();
  return std::nullopt;
}

std::optional<QString> disable() {
  QFile f(entryPath());
  if (!f.exists()) return std::nullopt;
  if (!f.remove()) return f.errorString();
  return std::nullopt;
}

}  // namespace kestrelle::LoginItem

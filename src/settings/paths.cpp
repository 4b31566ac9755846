// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrelle::Paths {
namespace {

QString envOr(const char* name, const QString& fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? fallback : v;
}

}  // namespace

// Qt follows the XDG rules (a relative XDG path is ignored) and reads the variables at each call.
QString configHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString dataHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString preferencesDir() {
  return configHome() + "/kestrelle/Preferences";
}

QString applicationSupportDir() {
  return dataHome();
}

QString dataDir() {
  return dataHome() + "/Kestrelle";
}

QString simRoot() {
  return envOr("KESTRELLE_SIM_ROOT", dataDir() + "/sim-root");
}

void adoptOldSimRoot() {
  if (qEnvironmentVariableIsSet("KESTRELLE_SIM_ROOT")) return;
  const QString oldFolder = dataHome() + "/kestrelle";
  const QString oldRoot = oldFolder + "/sim-root";
  if (!QFileInfo(oldRoot).isDir() || QFileInfo(oldFolder).isSymLink()) return;
  // A root in the new place wins: the old one stays where it is, whole, for the user to look at.
  if (QFileInfo::exists(simRoot()) || !QDir().mkpath(dataDir())) return;
  if (::rename(QFile::encodeName(oldRoot).constData(), QFile::encodeName(simRoot()).constData()) ==
      0)
    QDir().rmdir(oldFolder);  // only when nothing else is left in it
}

// Not Qt's runtime location: without XDG_RUNTIME_DIR it picks a folder named after the user and
// says so on every call; this one is ours, private, and checked.
QString runtimeDir() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!xdg.isEmpty()) return xdg;
  const QString dir = QStringLiteral("/tmp/kestrelle-%1").arg(getuid());
  const QByteArray native = QFile::encodeName(dir);
  // A private folder: created 0700, and refused if someone else owns it.
  ::mkdir(native.constData(), 0700);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return QDir::homePath();
  ::chmod(native.constData(), 0700);
  return dir;
}

QString dockSocketPath() {
  return runtimeDir() + "/kestrelle-dock.socket";
}

QString dockPidPath() {
  return runtimeDir() + "/kestrelle-dock.pid";
}

QString autostartDir() {
  return configHome() + "/autostart";
}

QString simPath(const QString& macPath) {
  if (!macPath.startsWith('/')) return {};
  const QString clean = QDir::cleanPath(macPath);
  if (clean.startsWith("/..") || clean.contains("/../")) return {};
  return QDir::cleanPath(simRoot() + clean);
}

bool isValidDomainName(const QString& name) {
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,199}$"));
  return valid.match(name).hasMatch() && !name.contains("..");
}

}  // namespace kestrelle::Paths

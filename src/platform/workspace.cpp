// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kestrelle::Workspace {

QUrl accessibilitySettingsUrl() {
  return QUrl(QStringLiteral(
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
}

QString dockProgram() {
  // applicationDirPath() needs the application object; without one, only PATH is searched.
  if (QCoreApplication::instance()) {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/kestrelle-dock");
    if (QFileInfo(beside).isExecutable()) return beside;
  }
  return QStandardPaths::findExecutable(QStringLiteral("kestrelle-dock"));
}

bool openUrl(const QUrl& url) {
  if (!url.isValid() || url != accessibilitySettingsUrl()) return false;
  const QString program = dockProgram();
  if (program.isEmpty()) return false;
  // A fixed program and argument: nothing in the link reaches the command line.
  return QProcess::startDetached(program, {QStringLiteral("--privacy-settings")});
}

}  // namespace kestrelle::Workspace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/dock_host.h"

namespace kestrelle::Plasma {

// What plasmashell needs before it puts its tree on the accessibility bus: Qt 5 and 6 leave a
// program's tree off the bus unless the desktop says a screen reader is on, and Plasma says so
// only with this variable in plasmashell's environment.
inline constexpr char accessibilityVariable[] = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

// The environment file Plasma's session start sources (startplasma, 5.27 and 6: every *.sh in
// plasma-workspace/env of the config folders) before it starts plasmashell, so that the setting
// holds at every login.
namespace EnvFile {

// ~/.config/plasma-workspace/env/kestrelle-accessibility.sh
QString defaultPath();
// The file's text with the variable exported as 1: an existing line that already does so keeps
// the text as it is; lines that set it otherwise are replaced in place by the one export; every
// other line stays.
QByteArray withVariable(const QByteArray& existing);

struct Written {
  bool ok = false;
  bool changed = false;  // false when the file already said so
  QString problem;       // why not, for the user
};
// Makes the file say so, creating its folders; never waits on what stands at the path (a FIFO
// in its place is reported, not opened).
Written ensure(const QString& path);

}  // namespace EnvFile

// Whether a process environment (as /proc/PID/environ holds it, NUL-separated) has the variable
// set to 1.
bool environHasAccessibility(const QByteArray& environment);
// Whether a process runs as systemd's plasma-plasmashell.service unit (its /proc/PID/cgroup), as
// Plasma starts it where the user's systemd runs: it is then restarted through systemd.
bool runsAsUnit(const QByteArray& cgroup);

// The grant on Plasma: plasmashell's tree on the accessibility bus. It counts as given when the
// host reads the tree, or when plasmashell runs with the variable already. Turning it on writes the
// environment file and restarts plasmashell with the variable, at the user's press; `settled`
// says whether the new plasmashell has it. Nothing is polled: plasmashell's bus name tells when
// it runs again.
class Access : public QObject, public DockAccess {
  Q_OBJECT
 public:
  explicit Access(QDBusConnection bus = QDBusConnection::sessionBus(),
                  QString envFile = EnvFile::defaultPath(), QObject* parent = nullptr);

  bool trusted() override;
  bool known() override;
  Prompt prompt() const override;
  bool turnOn() override;

  // Told by the host: whether it reads plasmashell's tree now.
  void setTreeShown(bool shown);

  // The welcome window's step and the panel's note on this host.
  static Welcome::AccessTexts welcomeTexts();

 signals:
  // Whether the variable is in effect changed (plasmashell started again, with or without it).
  void changed();
  // A restart that turnOn() began ended: whether plasmashell now runs with the variable.
  void settled(bool tookEffect);

 private:
  void look();
  void restart(qint64 pid);
  void startAgain(QStringList command);

  QDBusConnection bus_;
  QString envFile_;
  bool treeShown_ = false;
  bool inEffect_ = false;
  bool answered_ = false;  // plasmashell's environment looked at once, or found gone
  bool restarting_ = false;
};

}  // namespace kestrelle::Plasma

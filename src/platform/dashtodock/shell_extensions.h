// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDBusMessage;

// GNOME Shell's own account of its extensions (org.gnome.Shell.Extensions on the session bus):
// which run, whatever enabled them. A session mode enables extensions of its own (Ubuntu's
// `gnome-shell --mode=ubuntu` turns on its dock) while the user's enabled-extensions stays empty,
// so the settings alone cannot tell.
namespace kestrelle::DashToDock {

// Dash-to-Dock and its forks that keep its settings and its dock: Ubuntu's dock.
const QStringList& dockExtensionUuids();

// Whether one extension's info (GetExtensionInfo, or one entry of ListExtensions) says it runs:
// state 1 (enabled) and, where the shell says so (GNOME 44 and later), enabled.
bool extensionRuns(const QVariantMap& info);

// Whether the shell runs one of the docks' extensions now; absent when the shell does not answer
// within `timeoutMs` (not there, or an interface it lacks).
std::optional<bool> dockExtensionRuns(const QDBusConnection& session, int timeoutMs = 1000);

// Hears the shell come and go and its extensions change state, calling `maybe` then.
class ShellExtensionsWatch : public QObject {
  Q_OBJECT
 public:
  ShellExtensionsWatch(QDBusConnection session, std::function<void()> maybe);

 private slots:
  void stateChanged(const QDBusMessage& message);

 private:
  QDBusConnection session_;
  std::function<void()> maybe_;
};

}  // namespace kestrelle::DashToDock

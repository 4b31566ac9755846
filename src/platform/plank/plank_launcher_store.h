// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

#include "dock/launcher_sort.h"
#include "platform/plank/plank_settings.h"

namespace kestrelle::Plank {

// Plank's order as the sort rewrites it: the "dock-items" setting beside the launchers folder,
// and a restart, since a running Plank does not take a new "dock-items" (and its D-Bus Remove
// deletes a launcher file, Add writes a bare one: neither is ever used here). The Plank restarted
// is the one that owns its name on this bus, and only when it runs as this user; it is started
// again with the program, command line, environment and folder it had.
//
// A Plank asked to quit that is still running when the wait runs out (busy, swapping, stopped
// after the request) is watched, and started again as soon as it has quit: the request cannot be
// taken back, and the user must not be left without a dock.
class LauncherStore : public LauncherSort::Store {
 public:
  explicit LauncherStore(QDBusConnection bus, const QString& dockName = QStringLiteral("dock1"),
                         int quitTimeoutMs = 3000);
  ~LauncherStore() override;

  std::optional<QStringList> dockItems() override;
  bool setDockItems(const QStringList& names) override;
  QString launchersFolder() const override;
  std::optional<QStringList> shownOrder() override;
  std::optional<LauncherSort::Process> running() override;
  Restart restart(const LauncherSort::Process& process) override;

 private:
  // Plank started again as it was started: its first argument as it was given, the program found
  // through its own PATH from its own folder.
  static bool start(const LauncherSort::Process& process);
  void startOnceGone(const LauncherSort::Process& process);

  QDBusConnection bus_;
  QString dockName_;
  Settings settings_;
  int quitTimeoutMs_;
  // Watches a Plank asked to quit that had not yet; parent of what the watch needs.
  std::unique_ptr<QObject> pending_;
};

}  // namespace kestrelle::Plank

#pragma once

#include <QDBusConnection>
#include <QString>

#include "dock/launcher_sort.h"
#include "platform/plank/plank_settings.h"

namespace kestrelle::Plank {

// Plank's order as the sort rewrites it: the "dock-items" setting beside the launchers folder,
// and a restart, since a running Plank does not take a new "dock-items" (and its D-Bus Remove
// deletes a launcher file, Add writes a bare one: neither is ever used here). The Plank restarted
// is the one that owns its name on this bus, and only when it runs as this user; it is started
// again with the program, command line, environment and folder it had.
class LauncherStore : public LauncherSort::Store {
 public:
  explicit LauncherStore(QDBusConnection bus, const QString& dockName = QStringLiteral("dock1"),
                         int quitTimeoutMs = 3000);

  std::optional<QStringList> dockItems() override;
  bool setDockItems(const QStringList& names) override;
  QString launchersFolder() const override;
  std::optional<LauncherSort::Process> running() override;
  Restart restart(const LauncherSort::Process& process) override;

 private:
  QDBusConnection bus_;
  QString dockName_;
  Settings settings_;
  int quitTimeoutMs_;
};

}  // namespace kestrelle::Plank

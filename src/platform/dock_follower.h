// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_choice.h"
#include "platform/dock_host.h"
#include "platform/dock_host_registry.h"

namespace kestrelle {

// The Dock to draw on, chosen again whenever one may have come, gone or changed: each host's
// watcher tells (a bus name, a shell's extensions, a process), and the hosts are asked then, never
// on a timer of their own. While no supported Dock runs the host is the one that says so. The
// rules are DockChoice's.
class DockFollower : public QObject {
  Q_OBJECT
 public:
  // Follows these hosts, in their detection order; looks once at once. `grace`: how long the Dock
  // in use may be away before it is given up.
  explicit DockFollower(const std::vector<DockHostEntry>& hosts,
                        std::chrono::milliseconds grace = DockChoice::kGrace,
                        QObject* parent = nullptr);
  ~DockFollower() override;

  DockHost& host() const { return *host_; }
  // The entry of the host in use; none while no Dock runs.
  const DockHostEntry* entry() const;
  // Whether the Dock in use is being rewritten and restarted on purpose now.
  std::function<bool()> rearranging;
  // Asks every host again now.
  void lookAgain();

 signals:
  // The host in use was replaced: what used the old one must take `host` now. The old one is
  // gone after this returns.
  void hostChanged(DockHost& host);

 private:
  void take(std::optional<std::size_t> index);

  const std::vector<DockHostEntry>& hosts_;
  std::chrono::milliseconds grace_;
  std::vector<std::unique_ptr<QObject>> watches_;
  std::unique_ptr<DockHost> none_;
  std::unique_ptr<DockHost> chosen_;
  DockHost* host_ = nullptr;
  std::optional<std::size_t> current_;
  QElapsedTimer away_;  // since the Dock in use was last seen missing
  // Gathers a burst of signs (a shell starting changes many extensions) into one look.
  QTimer soon_;
  // The look again after the grace, while the Dock in use is away.
  QTimer again_;
};

}  // namespace kestrelle

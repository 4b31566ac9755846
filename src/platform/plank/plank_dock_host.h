// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QPoint>
#include <functional>
#include <memory>

#include "platform/dock_host.h"
#include "platform/launcher_arranger.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_launcher_store.h"
#include "platform/plank/plank_settings.h"
#include "platform/plank/plank_watcher.h"

namespace kestrelle::Plank {

// Plank as the Dock: read over its D-Bus interface only when it said it changed, its window
// moved, or a slow safety net ran out, so that a Plank that changes nothing hears nothing from
// us. Reads run in the background: the tree answers from the last complete one and never waits
// on Plank, and changed() follows a read that found something new. It needs no grant; its list of
// launchers is sorted (the sort rewrites that list and its launcher files' order), but never
// takes spacers.
class Host : public DockHost {
  Q_OBJECT
 public:
  explicit Host(QDBusConnection bus);
  ~Host() override;

  QString name() const override { return QStringLiteral("plank"); }
  DockSource& source() override;
  // Known by its window's class, telling of its changes, zooming as set (Plank zooms only with a
  // compositor, which the caller knows of). No grant to ask for: the welcome window's first step
  // only says the dock is found.
  DockTraits traits() const override;
  // Its words, without a Dock to ask: for the help and for tests of how the words fit.
  static HostWords ownWords();
  DockArranger* arranger() override { return &arranger_; }
  void windowMoved() override;

  // True when Plank owns its name on the bus now.
  static bool running(const QDBusConnection& bus);

 private:
  class Cached;
  void heard();

  QDBusConnection bus_;
  Settings settings_;
  Client client_;
  Watcher watcher_;
  std::unique_ptr<Cached> cached_;
  LauncherStore launchers_;
  LauncherArranger arranger_;
};

}  // namespace kestrelle::Plank

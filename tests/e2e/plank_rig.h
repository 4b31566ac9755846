// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "plank_desktop.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_settings.h"
#include "platform/plank/plank_watcher.h"

// Plank as Kestrelle reads it, on a PlankDesktop's bus: its settings through GIO and its items
// through its D-Bus client, in root-window pixels as the line windows' geometry is.
class PlankReader {
 public:
  explicit PlankReader(PlankDesktop& plank);

  QDBusConnection& bus() { return bus_; }
  kestrelle::Plank::Client& client() { return client_; }
  kestrelle::Plank::Settings& settings() { return settings_; }

  // Plank's items now. The settings this process holds (the icon size the frames are made with)
  // hear of a change only through the event loop.
  std::optional<std::vector<kestrelle::DockItem>> items();
  // Starts Plank: true once it answers with its launchers.
  bool startPlank(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Each line stands centred in the gap after its launcher, as Plank lays its icons out now:
  // along the dock halfway between the two icons, across it on their middle.
  bool centredInGaps(const QStringList& keys);
  // What keeps the lines from standing centred, one entry per line, or nothing when they do.
  QString offGaps(const QStringList& keys);
  // Kestrelle started past its welcome with lines after these launchers: true once each stands
  // centred in its gap.
  bool startKestrelle(const QStringList& keys,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  PlankDesktop& plank_;
  kestrelle::Plank::Settings settings_;
  QDBusConnection bus_;
  kestrelle::Plank::Client client_;
};

// Plank at the bottom, without hiding or zoom, started and answering, with a reader on its bus
// that hears of every change of its settings (GIO tells this process of one only with a handler
// connected), and Kestrelle's lines after two of its launchers.
struct WatchedPlank {
  PlankDesktop plank;
  PlankReader reader{plank};
  kestrelle::Plank::Watcher watcher{reader.bus(), &reader.settings()};
  QStringList keys = {plank.desktopFile("mail"), plank.desktopFile("files")};

  // What failed, when the desktop, its bus or Plank did not come up.
  std::optional<std::string> start();
};

// An event loop for the test's own D-Bus and GIO clients, made for the test when none runs yet.
class WithCoreApp {
 protected:
  void makeApp() {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }

 private:
  std::unique_ptr<QCoreApplication> app_;
  int argc_ = 1;
  char arg0_[4] = "e2e";
  char* argv_[2] = {arg0_, nullptr};
};

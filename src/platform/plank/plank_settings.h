// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/plank/plank_reply.h"

using GSettings = struct _GSettings;

namespace kestrelle::Plank {

// The dock's settings as Plank keeps them in GSettings. A machine without Plank's schema (or with
// an older one missing a key) reads Plank's defaults instead of aborting, as GIO would.
class Settings {
 public:
  struct Values {
    int iconSize = 48;
    Edge edge = Edge::Bottom;
    QString hideMode = QStringLiteral("intelligent");
    bool zoomEnabled = false;
    int zoomPercent = 150;
    bool operator==(const Values&) const = default;
  };

  // `schemaDir`, when given, is a folder of compiled schemas to look in instead of the system's.
  explicit Settings(const QString& dockName = QStringLiteral("dock1"),
                    const QString& schemaDir = {});
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // False when Plank's schema is not installed; read() then gives the defaults.
  bool available() const { return settings_ != nullptr; }
  Values read() const;
  // The launcher file names in dock order ("dock-items"); absent without the schema or the key.
  std::optional<QStringList> dockItems() const;
  // Writes "dock-items" and waits until it is stored, so that a Plank started next reads it; a
  // while at most (dconf may not answer), and false then, with the list put back after it.
  bool setDockItems(const QStringList& names);
  // For a watcher that connects to its "changed" signal; null when not available.
  GSettings* handle() const { return settings_; }

 private:
  GSettings* settings_ = nullptr;
};

}  // namespace kestrelle::Plank

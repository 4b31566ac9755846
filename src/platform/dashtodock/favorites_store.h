// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>

#include "dock/favorites_sort.h"

using GSettings = struct _GSettings;

namespace kestrelle::DashToDock {

// GNOME Shell's favourites, org.gnome.shell "favorite-apps": the order Dash-to-Dock shows, and
// follows live when it is rewritten. Without GNOME Shell's schema (or with one that lacks the
// key) the list does not read and is never written, instead of GIO aborting the process.
class FavoritesStore : public FavoritesSort::Store {
 public:
  // `schemaDir`, when given, is a folder of compiled schemas to look in instead of the system's.
  explicit FavoritesStore(const QString& schemaDir = {});
  ~FavoritesStore() override;
  FavoritesStore(const FavoritesStore&) = delete;
  FavoritesStore& operator=(const FavoritesStore&) = delete;

  bool available() const { return settings_ != nullptr; }
  std::optional<QStringList> favorites() override;
  // Sends the list to GNOME's settings without waiting for them: through dconf the answer comes
  // later, however late (platform/gsettings_write.h). A reordering goes one move a write, each
  // once the one before was answered and the dock had time to rebuild (FavoritesSort::movesTo).
  Write setFavorites(const QStringList& ids, std::function<void(bool stored)> settled) override;
  int spacingFor(const QStringList& ids) override;
  // For a watcher that connects to its "changed::favorite-apps" signal; null when not available.
  GSettings* handle() const { return settings_; }

 private:
  Write writeMoves(QList<QStringList> moves, std::function<void(bool stored)> settled);

  GSettings* settings_ = nullptr;
  // The answers of writes still under way go with the store.
  QObject answers_;
};

}  // namespace kestrelle::DashToDock

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/favorites_store.h"

#include <QTimer>
#include <vector>

#include "platform/gsettings_write.h"

#include "platform/dashtodock/settings_lookup.h"

namespace kestrelle::DashToDock {
namespace {

constexpr char kShellSchema[] = "org.gnome.shell";
constexpr char kFavoritesKey[] = "favorite-apps";
// Dash-to-Dock takes a rewrite in about 0.1 s; a move sent before it has rebuilt the dash is
// misplaced as several at once are.
constexpr int kMoveSpacingMs = 300;

}  // namespace

FavoritesStore::FavoritesStore(const QString& schemaDir)
    : settings_(openSettings(kShellSchema, kFavoritesKey, "as", schemaDir)) {}

FavoritesStore::~FavoritesStore() {
  if (settings_) g_object_unref(settings_);
}

std::optional<QStringList> FavoritesStore::favorites() {
  if (!settings_) return std::nullopt;
  GVariant* value = g_settings_get_value(settings_, kFavoritesKey);
  QStringList ids;
  gsize n = 0;
  const gchar** strings = g_variant_get_strv(value, &n);
  for (gsize i = 0; i < n; ++i) ids.append(QString::fromUtf8(strings[i]));
  // Only the array is freed: its strings belong to the value, which must stay referenced until
  // they are copied.
  g_free(strings);
  g_variant_unref(value);
  return ids;
}

FavoritesSort::Store::Write FavoritesStore::setFavorites(const QStringList& ids,
                                                         std::function<void(bool)> settled) {
  const std::optional<QStringList> now = favorites();
  if (!now) return Write::Refused;
  QList<QStringList> moves = FavoritesSort::movesTo(*now, ids);
  if (moves.isEmpty()) moves.append(ids);
  return writeMoves(std::move(moves), std::move(settled));
}

int FavoritesStore::spacingFor(const QStringList& ids) {
  const std::optional<QStringList> now = favorites();
  if (!now) return 0;
  const qsizetype moves = FavoritesSort::movesTo(*now, ids).size();
  return moves > 1 ? int(moves - 1) * kMoveSpacingMs : 0;
}

FavoritesSort::Store::Write FavoritesStore::writeMoves(QList<QStringList> moves,
                                                       std::function<void(bool)> settled) {
  while (!moves.isEmpty()) {
    const QStringList next = moves.takeFirst();
    // After each answer the dock's rebuild is let finish before the next move.
    auto answered = [this, moves, settled](bool stored) {
      if (!stored || moves.isEmpty()) {
        if (settled) settled(stored);
        return;
      }
      QTimer::singleShot(kMoveSpacingMs, &answers_, [this, moves, settled] {
        if (writeMoves(moves, settled) != Write::Underway && settled)
          settled(favorites() == moves.last());
      });
    };
    switch (GSettingsWrite::write(settings_, kFavoritesKey, GSettingsWrite::strv(next), &answers_,
                                  answered)) {
      case GSettingsWrite::Sent::Stored:
        // A backend of the process itself, which no dock reads while it runs: no pause.
        continue;
      case GSettingsWrite::Sent::Refused:
        return Write::Refused;
      case GSettingsWrite::Sent::Underway:
        return Write::Underway;
    }
  }
  return Write::Stored;
}

}  // namespace kestrelle::DashToDock

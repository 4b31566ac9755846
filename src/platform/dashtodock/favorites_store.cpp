#include "platform/dashtodock/favorites_store.h"

#include <vector>

#include "platform/gsettings_write.h"

#include "platform/dashtodock/settings_lookup.h"

namespace kestrelle::DashToDock {
namespace {

constexpr char kShellSchema[] = "org.gnome.shell";
constexpr char kFavoritesKey[] = "favorite-apps";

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
  g_free(strings);
  g_variant_unref(value);
  return ids;
}

FavoritesSort::Store::Write FavoritesStore::setFavorites(const QStringList& ids,
                                                         std::function<void(bool)> settled) {
  if (!settings_) return Write::Refused;
  switch (GSettingsWrite::write(settings_, kFavoritesKey, GSettingsWrite::strv(ids), &answers_,
                                std::move(settled))) {
    case GSettingsWrite::Sent::Stored:
      return Write::Stored;
    case GSettingsWrite::Sent::Refused:
      return Write::Refused;
    case GSettingsWrite::Sent::Underway:
      break;
  }
  return Write::Underway;
}

}  // namespace kestrelle::DashToDock

/*
 * Reads and rewrites one string-list setting through a GSettings object that the constructor opens
 * and the destructor releases. Both methods first check for a null object, which is what the
 * lookup gives when the schema or key doesn't fit.
 */
#include "platform/dashtodock/favorites_store.h"

#include <vector>

#include "platform/dashtodock/settings_lookup.h"
#include "platform/gsettings_value.h"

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
  // Only the array is freed: its strings belong to the value, which must stay referenced until
  // they are copied.
  g_free(strings);
  g_variant_unref(value);
  return ids;
}

bool FavoritesStore::setFavorites(const QStringList& ids) {
  if (!settings_) return false;
  std::vector<QByteArray> utf8;
  utf8.reserve(ids.size());
  for (const QString& id : ids) utf8.push_back(id.toUtf8());
  // These pointers look into the byte arrays in utf8, so that vector must be complete before this
  // loop and outlive the write.
  std::vector<const gchar*> strings;
  for (const QByteArray& b : utf8) strings.push_back(b.constData());
  strings.push_back(nullptr);
  // False when the key is locked down (or not writable in the backend): nothing is written.
  const bool written = g_settings_set_strv(settings_, kFavoritesKey, strings.data());
  g_settings_sync();
  // True only when the list reads back equal, order included.
  return written && favorites() == ids;
}

}  // namespace kestrelle::DashToDock

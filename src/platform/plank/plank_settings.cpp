/*
 * Opens the settings of one dock by name and turns its keys into plain values. The constructor
 * decides everything that follows: when the schema is not found, settings_ stays null, reads give
 * defaults or nothing, and writes are refused. A key that gsettingsValue does not deliver is
 * passed over, so its default stands. The setter relies on dockItems() twice, first to learn that
 * the key exists and then to check what was stored.
 */
#include "platform/plank/plank_settings.h"

#include <algorithm>
#include <vector>

#include "platform/gsettings_value.h"

namespace kestrelle::Plank {
namespace {

constexpr char kSchema[] = "net.launchpad.plank.dock.settings";

}  // namespace

Settings::Settings(const QString& dockName, const QString& schemaDir) {
  GSettingsSchema* schema = findSchema(kSchema, schemaDir);
  if (!schema) return;
  // GSettings wants a path that begins and ends with a slash: "dock1" gives
  // "/net/launchpad/plank/docks/dock1/".
  const QByteArray path = "/net/launchpad/plank/docks/" + dockName.toUtf8() + '/';
  settings_ = g_settings_new_full(schema, nullptr, path.constData());
  g_settings_schema_unref(schema);
}

Settings::~Settings() {
  if (settings_) g_object_unref(settings_);
}

Settings::Values Settings::read() const {
  Values values;
  if (!settings_) return values;
  if (GVariant* v = gsettingsValue(settings_, "icon-size", G_VARIANT_TYPE_INT32)) {
    // Out-of-range sizes are pulled to the nearest limit: a stored 200 reads as 128, a stored 10
    // as 24.
    values.iconSize = std::clamp(int(g_variant_get_int32(v)), 24, 128);
    g_variant_unref(v);
  }
  if (GVariant* v = gsettingsValue(settings_, "position", G_VARIANT_TYPE_STRING)) {
    values.edge =
        edgeFromName(QString::fromUtf8(g_variant_get_string(v, nullptr))).value_or(Edge::Bottom);
    g_variant_unref(v);
  }
  if (GVariant* v = gsettingsValue(settings_, "hide-mode", G_VARIANT_TYPE_STRING)) {
    values.hideMode = QString::fromUtf8(g_variant_get_string(v, nullptr));
    g_variant_unref(v);
  }
  if (GVariant* v = gsettingsValue(settings_, "zoom-enabled", G_VARIANT_TYPE_BOOLEAN)) {
    values.zoomEnabled = g_variant_get_boolean(v);
    g_variant_unref(v);
  }
  if (GVariant* v = gsettingsValue(settings_, "zoom-percent", G_VARIANT_TYPE_INT32)) {
    values.zoomPercent = std::clamp(int(g_variant_get_int32(v)), 100, 200);
    g_variant_unref(v);
  }
  return values;
}

std::optional<QStringList> Settings::dockItems() const {
  if (!settings_) return std::nullopt;
  GVariant* v = gsettingsValue(settings_, "dock-items", G_VARIANT_TYPE_STRING_ARRAY);
  if (!v) return std::nullopt;
  QStringList names;
  gsize n = 0;
  // Only the array is ours to free; the strings belong to v, so they are copied before v is
  // released.
  const gchar** strings = g_variant_get_strv(v, &n);
  for (gsize i = 0; i < n; ++i) names.append(QString::fromUtf8(strings[i]));
  g_free(strings);
  g_variant_unref(v);
  return names;
}

bool Settings::setDockItems(const QStringList& names) {
  if (!dockItems()) return false;  // no such key: GIO would abort
  // Owns the bytes that `strings` points into, so it has to live until the write is done.
  std::vector<QByteArray> utf8;
  utf8.reserve(names.size());
  for (const QString& name : names) utf8.push_back(name.toUtf8());
  std::vector<const gchar*> strings;
  for (const QByteArray& b : utf8) strings.push_back(b.constData());
  strings.push_back(nullptr);
  const bool written = g_settings_set_strv(settings_, "dock-items", strings.data());
  g_settings_sync();
  return written && dockItems() == names;
}

}  // namespace kestrelle::Plank

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_settings.h"

#include <algorithm>
#include <vector>

#include <QLoggingCategory>

#include "platform/gsettings_write.h"

namespace kestrelle::Plank {
namespace {

Q_LOGGING_CATEGORY(lcSettings, "kestrelle.plank.settings", QtInfoMsg)

constexpr char kSchema[] = "net.launchpad.plank.dock.settings";
// How long a sort waits for dconf to store Plank's list before Plank is started again to show it:
// the GUI thread waits this long at most.
constexpr int kWriteBudgetMs = 1500;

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
  const std::optional<QStringList> before = dockItems();
  if (!before) return false;  // no such key: GIO would abort
  switch (GSettingsWrite::writeWithin(settings_, "dock-items", GSettingsWrite::strv(names),
                                      kWriteBudgetMs)) {
    case GSettingsWrite::Sent::Stored:
      return true;
    case GSettingsWrite::Sent::Refused:
      return false;
    case GSettingsWrite::Sent::Underway:
      break;
  }
  // dconf did not answer in time; Plank, started next, would read the list it had. The list as it
  // was goes after the new one, so that whenever dconf runs again it ends as it was, as the sort
  // reports it.
  qCWarning(lcSettings) << "dconf did not answer within" << kWriteBudgetMs
                        << "ms; Plank's dock-items is put back as it was";
  GSettingsWrite::post(settings_, "dock-items", GSettingsWrite::strv(*before));
  return false;
}

}  // namespace kestrelle::Plank

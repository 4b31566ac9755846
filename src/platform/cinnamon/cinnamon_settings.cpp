// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_settings.h"

#include <algorithm>
#include <cstring>

#include "platform/gsettings_value.h"

namespace kestrelle::Cinnamon {
namespace {

// The keys whose change may move a list's buttons or put a list elsewhere.
constexpr const char* kKeys[] = {"enabled-applets", "panels-enabled", "panels-height",
                                 "panels-autohide"};

}  // namespace

PanelSettings::PanelSettings(QObject* parent) : QObject(parent) {
  GSettingsSchema* schema = findSchema("org.cinnamon");
  if (!schema) return;
  settings_ = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  g_signal_connect(settings_, "changed", G_CALLBACK(onChanged), this);
  // GSettings tells of a change only of a key read since the handler was connected.
  for (const char* key : kKeys) {
    if (GVariant* value = gsettingsValue(settings_, key, G_VARIANT_TYPE_ANY))
      g_variant_unref(value);
  }
}

PanelSettings::~PanelSettings() {
  if (!settings_) return;
  g_signal_handlers_disconnect_by_data(settings_, this);
  g_object_unref(settings_);
}

void PanelSettings::onChanged(GSettings* settings, const char* key, gpointer self) {
  for (const char* watched : kKeys) {
    if (key && std::strcmp(key, watched) == 0) {
      // Read again, so that the next change is told too.
      if (GVariant* value = gsettingsValue(settings, key, G_VARIANT_TYPE_ANY))
        g_variant_unref(value);
      emit static_cast<PanelSettings*>(self)->changed();
      return;
    }
  }
}

QStringList PanelSettings::enabledApplets() const {
  GVariant* value = gsettingsValue(settings_, "enabled-applets", G_VARIANT_TYPE_STRING_ARRAY);
  if (!value) return {};
  QStringList out;
  gsize n = 0;
  const gchar** list = g_variant_get_strv(value, &n);
  for (gsize i = 0; i < n; ++i) out << QString::fromUtf8(list[i]);
  g_free(list);
  g_variant_unref(value);
  return out;
}

QStringList windowListFiles(const QStringList& enabledApplets, const QString& configHome) {
  QStringList files;
  for (const QString& entry : enabledApplets) {
    const QStringList f = entry.split(QLatin1Char(':'));
    // A uuid may carry a "!" that marks it as not to be loaded; such a list shows nothing.
    if (f.size() < 5 || f[3] != QLatin1String(kWindowListUuid)) continue;
    const QString& instance = f[4];
    if (instance.isEmpty() || instance.size() > 9 ||
        !std::all_of(instance.cbegin(), instance.cend(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
      continue;
    const QString file = configHome + QStringLiteral("/cinnamon/spices/") +
                         QLatin1String(kWindowListUuid) + QLatin1Char('/') + instance +
                         QStringLiteral(".json");
    if (!files.contains(file)) files << file;
  }
  return files;
}

}  // namespace kestrelle::Cinnamon

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/gnome_settings.h"

#include "platform/gsettings_value.h"

namespace kestrelle::DashToDock {
namespace {

// Opens the shell's, the dock's and the desktop interface's settings once, and funnels their
// change signals into one changed() that does not tell which key moved. Nothing is cached: each
// getter reads its keys anew through the typed helpers, which turn an absent value into an empty
// list, false or 0. A schema not found leaves a null pointer that the getters pass on unchecked,
// so gsettingsValue has to accept null.
GSettings* open(const char* id) {
  GSettingsSchema* schema = findSchema(id);
  if (!schema) return nullptr;
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  return settings;
}

QStringList strings(GSettings* settings, const char* key) {
  GVariant* value = gsettingsValue(settings, key, G_VARIANT_TYPE_STRING_ARRAY);
  if (!value) return {};
  QStringList out;
  gsize n = 0;
  const gchar** list = g_variant_get_strv(value, &n);
  for (gsize i = 0; i < n; ++i) out << QString::fromUtf8(list[i]);
  // Only the array is freed here; its strings belong to the value, so they are copied before the
  // unref.
  g_free(list);
  g_variant_unref(value);
  return out;
}

bool flag(GSettings* settings, const char* key) {
  GVariant* value = gsettingsValue(settings, key, G_VARIANT_TYPE_BOOLEAN);
  // Absent and off look the same to callers, which matters where they negate the answer.
  if (!value) return false;
  const bool on = g_variant_get_boolean(value);
  g_variant_unref(value);
  return on;
}

}  // namespace

GnomeSettings::GnomeSettings(QObject* parent)
    : QObject(parent),
      shell_(open("org.gnome.shell")),
      dock_(open("org.gnome.shell.extensions.dash-to-dock")),
      interface_(open("org.gnome.desktop.interface")) {
  for (GSettings* settings : {shell_, dock_, interface_}) {
    if (settings) g_signal_connect(settings, "changed", G_CALLBACK(onChanged), this);
  }
}

GnomeSettings::~GnomeSettings() {
  for (GSettings* settings : {shell_, dock_, interface_}) {
    if (!settings) continue;
    // No handler ids are kept, so the handlers are found by their data pointer. They go before the
    // unref, as someone else's reference could keep the object alive and signalling.
    g_signal_handlers_disconnect_by_data(settings, this);
    g_object_unref(settings);
  }
}

void GnomeSettings::onChanged(GSettings*, const char*, gpointer self) {
  emit static_cast<GnomeSettings*>(self)->changed();
}

QStringList GnomeSettings::favoriteApps() const {
  return strings(shell_, "favorite-apps");
}

bool GnomeSettings::dashToDockEnabled() const {
  // The switch that disables user extensions outweighs both lists; when it cannot be read it
  // counts as not set.
  return !flag(shell_, "disable-user-extensions") &&
         (strings(shell_, "enabled-extensions").contains(QLatin1String(kExtensionUuid)) ||
          strings(shell_, "enabled-extensions").contains(QLatin1String("ubuntu-dock@ubuntu.com")));
}

bool GnomeSettings::dockMayHide() const {
  // A fixed dock never hides, whatever the other two say. With no dock settings all three flags
  // are false, which gives false.
  return !flag(dock_, "dock-fixed") && (flag(dock_, "autohide") || flag(dock_, "intellihide"));
}

int GnomeSettings::dockIconSize() const {
  GVariant* value = gsettingsValue(dock_, "dash-max-icon-size", G_VARIANT_TYPE_INT32);
  if (!value) return 0;
  const int size = g_variant_get_int32(value);
  g_variant_unref(value);
  return size;
}

bool GnomeSettings::accessibilityOn() const {
  return flag(interface_, "toolkit-accessibility");
}

}  // namespace kestrelle::DashToDock

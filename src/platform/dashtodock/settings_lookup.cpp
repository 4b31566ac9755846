// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/settings_lookup.h"

#include "platform/gsettings_value.h"

namespace kestrelle::DashToDock {

// Opens a schema's settings only after checking that the key exists with the wanted type, so later
// reads of that key cannot abort.
GSettings* openSettings(const char* schemaId, const char* key, const char* type,
                        const QString& schemaDir) {
  GSettingsSchema* schema = findSchema(schemaId, schemaDir);
  if (!schema) return nullptr;
  bool fits = false;
  // Asked first because g_settings_schema_get_key must not be called for a missing key.
  if (g_settings_schema_has_key(schema, key)) {
    GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
    fits = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE(type));
    g_settings_schema_key_unref(k);
  }
  GSettings* settings = fits ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
  // The settings object holds its own schema reference.
  g_settings_schema_unref(schema);
  return settings;
}

}  // namespace kestrelle::DashToDock

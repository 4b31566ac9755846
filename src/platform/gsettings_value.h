// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// GIO for Qt code, and the one safe way to find a GSettings schema and read a key. Header only:
// its users link GIO themselves.

#include <QString>

// Qt's `signals` keyword would rename a member of a GIO structure.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace kestrelle {

// The schema when it is installed (in `schemaDir`'s compiled schemas when given, else the
// system's), for the caller to unref; g_settings_new() would abort the process on a missing one.
inline GSettingsSchema* findSchema(const char* schemaId, const QString& schemaDir = {}) {
  GSettingsSchemaSource* source = nullptr;
  if (schemaDir.isEmpty()) {
    source = g_settings_schema_source_get_default();
    if (source) g_settings_schema_source_ref(source);
  } else {
    source = g_settings_schema_source_new_from_directory(schemaDir.toLocal8Bit().constData(),
                                                         nullptr, FALSE, nullptr);
  }
  if (!source) return nullptr;  // no schema installed at all
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  g_settings_schema_source_unref(source);
  return schema;
}

// One key's value when the schema has it with the expected type, for the caller to unref;
// g_settings_get_* would abort on a missing key and a wrongly typed one.
inline GVariant* gsettingsValue(GSettings* settings, const char* key, const GVariantType* type) {
  if (!settings) return nullptr;
  GSettingsSchema* schema = nullptr;
  g_object_get(settings, "settings-schema", &schema, nullptr);
  const bool has = schema && g_settings_schema_has_key(schema, key);
  if (schema) g_settings_schema_unref(schema);
  if (!has) return nullptr;
  GVariant* value = g_settings_get_value(settings, key);
  if (value && !g_variant_is_of_type(value, type)) {
    g_variant_unref(value);
    return nullptr;
  }
  return value;
}

}  // namespace kestrelle

#pragma once

// GIO for Qt code, and the one safe way to read a GSettings key. Header only: its users link GIO
// themselves.

// Qt's `signals` keyword would rename a member of a GIO structure.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace kestrelle {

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

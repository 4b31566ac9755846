#include "platform/dashtodock/settings_lookup.h"

// Qt's `signals` keyword would rename a member of a GIO structure.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace kestrelle::DashToDock {

GSettings* openSettings(const char* schemaId, const char* key, const char* type,
                        const QString& schemaDir) {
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
  if (!schema) return nullptr;
  bool fits = false;
  if (g_settings_schema_has_key(schema, key)) {
    GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
    fits = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE(type));
    g_settings_schema_key_unref(k);
  }
  GSettings* settings = fits ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
  g_settings_schema_unref(schema);
  return settings;
}

}  // namespace kestrelle::DashToDock

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

using GSettings = struct _GSettings;

// GNOME's settings opened without the aborts GIO has in store: g_settings_new() ends the process
// when the schema is not installed, and g_settings_get_*() when the key is missing (an older
// GNOME) or of another type.
namespace kestrelle::DashToDock {

// The settings of the schema when it is installed with the key at the type given (a GVariant
// type string, "as", "b"); null otherwise. `schemaDir`, when given, is a folder of compiled
// schemas to look in instead of the system's. The caller owns the reference (g_object_unref).
GSettings* openSettings(const char* schemaId, const char* key, const char* type,
                        const QString& schemaDir = {});

}  // namespace kestrelle::DashToDock

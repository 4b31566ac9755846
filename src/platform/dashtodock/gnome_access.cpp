// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/gnome_access.h"

#include "platform/dashtodock/settings_lookup.h"
#include "platform/gsettings_write.h"

namespace kestrelle::DashToDock {
namespace {

constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";
constexpr char kAccessKey[] = "toolkit-accessibility";

}  // namespace

GnomeAccess::GnomeAccess(const QString& schemaDir, QObject* parent)
    : QObject(parent), settings_(openSettings(kInterfaceSchema, kAccessKey, "b", schemaDir)) {
  if (!settings_) return;
  handler_ = g_signal_connect(settings_, "changed::toolkit-accessibility",
                              G_CALLBACK(&GnomeAccess::onChanged), this);
  // GSettings sends "changed" only for keys that were read since it was made.
  isOn();
}

GnomeAccess::~GnomeAccess() {
  if (!settings_) return;
  // The handler holds a plain pointer to this object, so it goes before the reference does: others
  // may keep the settings object alive.
  g_signal_handler_disconnect(settings_, handler_);
  g_object_unref(settings_);
}

bool GnomeAccess::isOn() const {
  return settings_ && g_settings_get_boolean(settings_, kAccessKey);
}

bool GnomeAccess::turnOn() {
  if (!settings_) return false;
  // A while at most: dconf may not answer. A switch stored later is heard as any change is.
  constexpr int kBudgetMs = 1500;
  return GSettingsWrite::writeWithin(settings_, kAccessKey, g_variant_new_boolean(TRUE),
                                     kBudgetMs) == GSettingsWrite::Sent::Stored;
}

void GnomeAccess::onChanged(GSettings*, const char*, void* self) {
  auto* access = static_cast<GnomeAccess*>(self);
  // The signal carries the value read now, not one kept from before.
  emit access->changed(access->isOn());
}

}  // namespace kestrelle::DashToDock

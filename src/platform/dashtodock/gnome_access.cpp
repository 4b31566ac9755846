/*
 * Wraps one boolean setting: reads it, switches it on and passes its changes on as a Qt signal.
 * The constructor connects the handler and then reads the key once; without a settings object it
 * stops early, the getter gives false and turning on fails.
 */
#include "platform/dashtodock/gnome_access.h"

#include "platform/dashtodock/settings_lookup.h"
#include "platform/gsettings_value.h"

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
  const bool written = g_settings_set_boolean(settings_, kAccessKey, TRUE);
  g_settings_sync();
  return written && isOn();
}

void GnomeAccess::onChanged(GSettings*, const char*, void* self) {
  auto* access = static_cast<GnomeAccess*>(self);
  // The signal carries the value read now, not one kept from before.
  emit access->changed(access->isOn());
}

}  // namespace kestrelle::DashToDock

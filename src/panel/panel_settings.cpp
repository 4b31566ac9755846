/*
 * Reads the global line colour, thickness and height from the preferences; each key falls back on
 * its own, so a missing one leaves the others as stored.
 */
#include "panel/panel_settings.h"

#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {

PanelSettings PanelSettings::read() {
  PanelSettings s;
  PrefsDomain& prefs = Preferences::standard();
  if (const std::optional<QString> hex = prefs.stringForKey(LineSettings::colorKey))
    s.colorHex = *hex;
  s.thickness = prefs.numberForKey(LineSettings::thicknessKey).value_or(1.0);
  s.height = prefs.numberForKey(LineSettings::heightKey).value_or(1.0);
  return s;
}

}  // namespace kestrelle

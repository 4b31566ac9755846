// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/line_look.h"

#include "settings/prefs_store.h"

namespace kestrelle {

// Builds looks of two kinds: global() and drawnWith() put the sizes through the settings' rules
// for drawing, while stored() and chosenWith() keep them raw to show what was chosen. A stored
// height of 1.5 is 1.0 in global() but stays 1.5 in stored(). Colour codes stay text until color()
// parses them.
Rgba LineLook::color() const {
  return colorFromHex(colorHex).value_or(Rgba{});
}

LineLook LineLook::global() {
  return {LineSettings::colorHex(), LineSettings::thickness(), LineSettings::height()};
}

LineLook LineLook::stored() {
  LineLook look;
  PrefsDomain& prefs = Preferences::standard();
  if (const std::optional<QString> hex = prefs.stringForKey(LineSettings::colorKey))
    look.colorHex = *hex;
  look.thickness =
      prefs.numberForKey(LineSettings::thicknessKey).value_or(LineSettings::defaultThickness);
  look.height = prefs.numberForKey(LineSettings::heightKey).value_or(LineSettings::defaultHeight);
  return look;
}

LineLook LineLook::drawnWith(const LineStyle* style) const {
  LineLook look = *this;
  look.thickness = LineStyles::thicknessFor(style, thickness);
  look.height = LineStyles::heightFor(style, height);
  // Parsed only as a test; chosenWith() skips it and takes even an unreadable code.
  if (style && style->colorHex && colorFromHex(*style->colorHex)) look.colorHex = *style->colorHex;
  return look;
}

LineLook LineLook::chosenWith(const LineStyle& style) const {
  return {style.colorHex.value_or(colorHex), style.thickness.value_or(thickness),
          style.height.value_or(height)};
}

}  // namespace kestrelle

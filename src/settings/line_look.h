// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

#include "settings/line_settings.h"

namespace kestrelle {

// The look of one line, as every view of a line takes it: the line windows, the edit zones'
// preview, the panel's preview and the menus' swatches.
struct LineLook {
  QString colorHex = QString::fromLatin1(LineSettings::defaultColor);
  double thickness = LineSettings::defaultThickness;
  double height = LineSettings::defaultHeight;

  bool operator==(const LineLook&) const = default;

  // The colour to paint; opaque white when the code does not read.
  Rgba color() const;

  // The global look as lines are drawn: the settings' rules applied, defaults where missing.
  static LineLook global();
  // The global settings as stored, unclamped, with their defaults only while a key is missing:
  // what the panel's swatches show as chosen.
  static LineLook stored();

  // This look with one line's overrides, as the line is drawn: each value through the settings'
  // rules, and a colour code of the line's that does not read leaves this look's colour.
  LineLook drawnWith(const LineStyle* style) const;
  // This look with one line's overrides as stored, unchecked: what a line's menu shows as chosen.
  LineLook chosenWith(const LineStyle& style) const;
};

}  // namespace kestrelle

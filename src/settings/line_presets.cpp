// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/line_presets.h"

#include <cmath>

#include "settings/line_settings.h"

namespace kestrelle::LinePresets {

// The names are source strings of the "LinePresets" context, translated where they are shown.
const std::vector<NamedColor>& colors() {
  // Built on the first call and shared afterwards. presetIndex() returns positions in this table,
  // so a new order changes what its results mean.
  static const std::vector<NamedColor> table = {
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "White")), QStringLiteral("#FFFFFFFF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Red")), QStringLiteral("#FF3B30FF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Orange")), QStringLiteral("#FF9500FF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Yellow")), QStringLiteral("#FFCC00FF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Green")), QStringLiteral("#34C759FF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Blue")), QStringLiteral("#007AFFFF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Purple")), QStringLiteral("#AF52DEFF")},
      {QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Gray")), QStringLiteral("#8E8E93FF")},
  };
  return table;
}

const std::vector<double>& thicknesses() {
  static const std::vector<double> table = {2.0, 3.0, 6.0};
  return table;
}

const std::vector<NamedHeight>& heights() {
  static const std::vector<NamedHeight> table = {
      {0.5, QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Half the Dock's height"))},
      {0.75,
       QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Three-quarters of the Dock's height"))},
      {1.0, QStringLiteral(QT_TRANSLATE_NOOP("LinePresets", "Full Dock height"))},
  };
  return table;
}

QString thicknessLabel(double points) {
  // std::round takes halves away from zero.
  const double whole = std::round(points);
  // Only an exactly whole value loses its decimal: 3.0 gives "3 pt", but 2.04 gives "2.0 pt".
  if (whole == points) return QString::number(qint64(whole)) + QStringLiteral(" pt");
  return QString::asprintf("%.1f pt", points);
}

std::optional<std::size_t> presetIndex(const QString& code) {
  // Colours are compared, not text, so lower case, a missing # or blanks around the code still
  // find the preset.
  const std::optional<Rgba> c = colorFromHex(code);
  if (!c) return std::nullopt;
  // Components run from 0 to 1, so this is 12 steps of a byte. Against Red's green of 3B (59), a
  // code with 46 (70) is near and one with 48 (72) is not.
  constexpr double tolerance = 12.0 / 255.0;
  const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
  for (std::size_t i = 0; i < colors().size(); ++i) {
    const std::optional<Rgba> p = colorFromHex(colors()[i].hex);
    if (!p) continue;
    // Alpha counts like the other components: #FFFFFF80 is white at half opacity, 127 steps from
    // White's FF, and matches no preset.
    if (near(c->r, p->r) && near(c->g, p->g) && near(c->b, p->b) && near(c->a, p->a)) return i;
  }
  return std::nullopt;
}

}  // namespace kestrelle::LinePresets

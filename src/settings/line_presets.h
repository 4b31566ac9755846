// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <optional>
#include <vector>

// The fixed choices the line menu and the settings panel offer: eight named colours, three
// thicknesses and three named heights.
namespace kestrelle::LinePresets {

struct NamedColor {
  QString name;
  QString hex;
};
struct NamedHeight {
  double value;
  QString name;
};

const std::vector<NamedColor>& colors();
const std::vector<double>& thicknesses();
const std::vector<NamedHeight>& heights();

// "2 pt" for a whole number of points, "1.5 pt" (one decimal) otherwise.
QString thicknessLabel(double points);

// The first colour preset whose every component lies within 12/255 of the code's; none when the
// code does not read or nothing is that close.
std::optional<std::size_t> presetIndex(const QString& code);

}  // namespace kestrelle::LinePresets

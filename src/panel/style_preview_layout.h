// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <array>

// The settings panel's preview: six app icons in a dark strip with a line after the second and
// the fourth, at the proportions of the user's Dock. Pure layout; the widget only paints it.
namespace kestrelle::StylePreviewLayout {

inline constexpr double image = 40;        // side of each icon picture
inline constexpr double imageArt = 0.804;  // fraction of a picture covered by its artwork
inline constexpr double dockArt = 0.727;   // the same fraction for a real Dock icon
inline constexpr double padding = 14;      // left and right of the row
inline constexpr int iconCount = 6;
inline constexpr std::array<bool, iconCount - 1> linesAfter = {false, true, false, true, false};

struct Layout {
  double scale = 1;                          // preview points per Dock point
  std::array<double, iconCount - 1> gaps{};  // width of the gap after icon i
  double lineWidth = 0;
  double lineHeight = 0;
  double stripHeight = 0;
  double rowWidth = 0;  // icons and gaps, without the padding
};

// `dockIconSize` that is not a positive number counts as the default 46 points: the scale divides
// by it.
Layout layout(double dockIconSize, double thickness, double height, bool spaced);

}  // namespace kestrelle::StylePreviewLayout

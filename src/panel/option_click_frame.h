// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QRectF>

// The option-click demonstration of the welcome window: every picture is a function of the time
// alone, so the widget holds no state and a frozen clock shows any moment of the cycle.
namespace kestrelle::OptionClick {

inline constexpr double cycle = 4.0;  // seconds; the picture repeats

struct Frame {
  double phase = 0;      // seconds into the cycle, 0 <= phase < 4 for a positive time
  bool holding = false;  // the Option key is down
  bool clicking = false;
  bool lineShown = false;
  double cursorOffset = 0;  // points right of the cursor's resting place
  double fade = 1;          // opacity of the line and the cursor
  bool operator==(const Frame&) const = default;

  // While the key is held before the click lands, the gap shows the edit dot.
  bool dotShown() const { return holding && !lineShown; }
};

Frame frame(double seconds);

// Where things stand, in the demonstration's own coordinates (points, y down): a key cap and a
// Dock strip side by side, centred on one row.
namespace Layout {
inline constexpr double keyWidth = 46;
inline constexpr double keyHeight = 40;
inline constexpr double keyRadius = 7;
inline constexpr double keyPressDepth = 1.5;
inline constexpr double spacing = 16;
inline constexpr double stripWidth = 140;
inline constexpr double stripHeight = 52;
inline constexpr double stripRadius = 14;
inline constexpr double iconSize = 40;
inline constexpr double iconSpacing = 16;
inline constexpr double cursorTravel = 46;
inline constexpr QPointF cursorOrigin{67, 24};  // from the strip's top-left corner
// The arrow's tip inside the cursor's box: at rest it points at the centre of the gap.
inline constexpr QPointF cursorTip{3, 2};
inline constexpr double clickScale = 0.85;

inline constexpr double width = keyWidth + spacing + stripWidth;
inline constexpr double height = stripHeight;

QRectF keyCap(bool pressed);
QRectF strip();
QRectF firstIcon();
QRectF secondIcon();
QPointF gapCentre();
QRectF line();  // the white capsule, 2 x 42
QRectF dot();   // the edit dot, 6 x 6
// The cursor's top-left corner for a frame.
QPointF cursor(const Frame& frame);
}  // namespace Layout

}  // namespace kestrelle::OptionClick

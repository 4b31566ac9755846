// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/option_click_frame.h"

#include <algorithm>
#include <cmath>

namespace kestrelle::OptionClick {

// Turns a time into one picture of a repeating cycle; the Layout functions below derive positions
// from shared constants, and of these only cursor() takes the Frame.
Frame frame(double seconds) {
  Frame f;
  // Truncating remainder: a positive time always lands in [0, 4).
  const double p = std::fmod(seconds, cycle);
  f.phase = p;
  f.holding = p > 0.5 && p < 2.3;
  f.clicking = p > 1.5 && p < 1.7;
  f.lineShown = p >= 1.6;
  // Progress from 0.8 s to 1.5 s, so the cursor comes to rest just as the click starts; at 1.15 s
  // the eased offset is 23, half the travel.
  const double x = std::clamp((p - 0.8) / 0.7, 0.0, 1.0);
  const double s = x * x * (3 - 2 * x);
  f.cursorOffset = (1 - s) * Layout::cursorTravel;
  // Falls towards zero as the cycle wraps: 3.8 s gives 0.5.
  f.fade = p >= 3.6 ? (cycle - p) / 0.4 : 1.0;
  return f;
}

namespace Layout {

QRectF keyCap(bool pressed) {
  return QRectF(0, (height - keyHeight) / 2 + (pressed ? keyPressDepth : 0), keyWidth, keyHeight);
}

QRectF strip() {
  return QRectF(keyWidth + spacing, 0, stripWidth, stripHeight);
}

QRectF firstIcon() {
  const QRectF s = strip();
  const double row = 2 * iconSize + iconSpacing;
  // The pair is centred as one row: left is 62 + (140 - 96) / 2 = 84.
  return QRectF(s.left() + (s.width() - row) / 2, s.top() + (s.height() - iconSize) / 2, iconSize,
                iconSize);
}

QRectF secondIcon() {
  return firstIcon().translated(iconSize + iconSpacing, 0);
}

QPointF gapCentre() {
  return QPointF((firstIcon().right() + secondIcon().left()) / 2, strip().center().y());
}

QRectF line() {
  const QPointF c = gapCentre();
  return QRectF(c.x() - 1, c.y() - 21, 2, 42);
}

QRectF dot() {
  const QPointF c = gapCentre();
  return QRectF(c.x() - 3, c.y() - 3, 6, 6);
}

QPointF cursor(const Frame& frame) {
  // At rest this is (129, 24); adding cursorTip gives gapCentre(), (132, 26).
  return strip().topLeft() + cursorOrigin + QPointF(frame.cursorOffset, 0);
}

}  // namespace Layout
}  // namespace kestrelle::OptionClick

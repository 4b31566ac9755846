// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "layout.h"

// A Dock that hides itself: it slides off its screen edge once the pointer has left it, and back
// when the pointer touches that edge. Pure rules; the Dock window animates them.
namespace kestrelle::simdock::AutoHide {

inline constexpr int slideMs = 250;      // each way
inline constexpr int hideDelayMs = 350;  // after the pointer leaves, before the Dock goes
inline constexpr int pollMs = 40;        // how often the Dock looks at the pointer

// How far the frames move when the Dock is hidden by `fraction` (0 shown, 1 wholly off screen):
// towards its edge, by the Dock's depth across it. Accessibility space.
QPointF offset(double fraction, Orientation orientation, const QRectF& shownBounds);

// The pointer touches the Dock's screen edge (screen in accessibility space, origin 0,0).
bool atEdge(QPointF pointer, Orientation orientation, const QSizeF& screen);

// Eased progress of a slide, 0 to 1 over its duration.
double ease(double t);

}  // namespace kestrelle::simdock::AutoHide

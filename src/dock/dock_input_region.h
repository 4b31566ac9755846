// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace kestrelle {

// A composited Plank that hides keeps its window mapped, in place and at its size, and only stops
// drawing; what gives it away is its input region, which shrinks to a strip a pixel thick along
// the screen edge, where the pointer brings it back. True when `input` (in the window's own
// coordinates) is such a strip of a window of size `window`: no thicker than two pixels across,
// lying along one of the window's edges, in a window thicker than that. An empty region (a window
// that takes no input at all) is not taken for a hidden dock: lines are never dropped on a guess.
bool isHiddenStrip(QSize window, const std::vector<QRect>& input);

}  // namespace kestrelle

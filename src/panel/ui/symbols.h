// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The few system symbols the panel and the status item show, drawn by us as vectors so they stay
// crisp at every size and device pixel ratio.
namespace kestrelle::Symbols {

enum class Kind {
  QuestionCircle,  // "Getting started"
  SortGrid,        // "Sort Dock by Category": three tiles above a line above two
  UndoArrow,       // "Undo"
};

// In the given colour; an invalid colour follows the application palette's text colour.
QIcon icon(Kind kind, const QColor& colour = QColor());

// The status item's picture on a bar of unknown colour: the app's own picture in small, a dark
// plate with a light rim (it reads on light and dark bars alike), two tiles and the line between
// them. Drawn for each of the sizes trays ask for (16, 22, 24, 32, 48 and their doubles).
QIcon statusIcon();
// The same picture drawn for exactly this many device pixels, every edge on a whole pixel.
QImage statusPicture(int pixels);

}  // namespace kestrelle::Symbols

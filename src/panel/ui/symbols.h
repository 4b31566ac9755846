#pragma once

#include <QColor>
#include <QIcon>

// The few system symbols the panel and the status item show, drawn by us as vectors so they stay
// crisp at every size and device pixel ratio.
namespace kestrelle::Symbols {

enum class Kind {
  PowerOn,         // the status item: an upright bar, as the IEC "on" sign
  QuestionCircle,  // "Getting started"
  SortGrid,        // "Sort Dock by Category": three tiles above a line above two
  UndoArrow,       // "Undo"
};

// In the given colour; an invalid colour follows the application palette's text colour.
QIcon icon(Kind kind, const QColor& colour = QColor());

// The status item's picture on a bar of unknown colour: a light bar with a dark rim reads on
// light and dark bars alike.
QIcon statusIcon();

}  // namespace kestrelle::Symbols

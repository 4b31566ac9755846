#pragma once

#include <QString>

namespace kestrelle::PanelTexts {

// "1 line", otherwise the count and " lines" ("0 lines", "2 lines").
inline QString lineCount(qlonglong count) {
  if (count == 1) return QStringLiteral("1 line");
  return QString::number(count) + QStringLiteral(" lines");
}

inline constexpr char sortTip[] =
    "Groups your apps by category and puts a line between groups. The Dock restarts.";
inline constexpr char undoTip[] = "Puts back the app order and lines from before sorting";
inline constexpr char hint[] =
    "Hold \u2325 Option in the Dock to add, move or remove lines. Right-click a line to change "
    "just that one.";
// Where Option is not heard, the same for the panel's own way into edit mode.
inline constexpr char editLines[] = "Edit Lines\u2026";
inline constexpr char editHint[] =
    "Click Edit Lines\u2026 to add, move or remove lines, and Kestrelle's item when done. "
    "Right-click a line to change just that one.";

}  // namespace kestrelle::PanelTexts

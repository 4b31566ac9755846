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

// Where the desktop's accessibility bus went away, why the lines are gone for now.
inline constexpr char accessibilityBusLost[] =
    "GNOME\u2019s accessibility bus has stopped, so Kestrelle can\u2019t see the dock. The "
    "lines come back by themselves when the bus runs again and GNOME Shell is on it (after the "
    "shell restarts, or at the next login).";
// Where no dock Kestrelle can draw on runs (a Linux desktop: Plank, GNOME's Dash-to-Dock or
// Ubuntu's dock may start later, and the lines come then by themselves). The panel's count, its
// note, and the welcome window's first step.
inline constexpr char noDockCount[] = "No dock";
inline constexpr char noDock[] = "No dock that Kestrelle can draw on is running.";
inline constexpr char noDockTitle[] = "Start a Dock";
inline constexpr char startDock[] =
    "Kestrelle draws its lines on Plank, on GNOME\u2019s Dash-to-Dock and on Ubuntu Dock. "
    "Start Plank from your applications, or turn on Dash-to-Dock or Ubuntu Dock in GNOME\u2019s "
    "Extensions app. The lines appear as soon as the dock does.";

}  // namespace kestrelle::PanelTexts

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QCoreApplication>
#include <QString>

// The panel's own texts, source strings of the "PanelTexts" context: shown through text().
namespace kestrelle::PanelTexts {

inline QString text(const char* source) {
  return QCoreApplication::translate("PanelTexts", source);
}

// "1 line", otherwise the count and " lines" ("0 lines", "2 lines").
inline QString lineCount(qlonglong count) {
  if (count == 1) return QCoreApplication::translate("PanelTexts", "1 line");
  return QCoreApplication::translate("PanelTexts", "%1 lines").arg(count);
}

inline constexpr char sortTip[] = QT_TRANSLATE_NOOP(
    "PanelTexts",
    "Groups your apps by category and puts a line between groups. The Dock restarts.");
inline constexpr char undoTip[] =
    QT_TRANSLATE_NOOP("PanelTexts", "Puts back the app order and lines from before sorting");
// Where Option is not heard, the panel's own way into edit mode.
inline constexpr char editLines[] = QT_TRANSLATE_NOOP("PanelTexts", "Edit Lines\u2026");

// Where the desktop's accessibility bus went away, why the lines are gone for now.
inline constexpr char accessibilityBusLost[] = QT_TRANSLATE_NOOP(
    "PanelTexts",
    "GNOME\u2019s accessibility bus has stopped, so Kestrelle can\u2019t see the dock. The "
    "lines come back by themselves when the bus runs again and GNOME Shell is on it (after the "
    "shell restarts, or at the next login).");
// Where no dock Kestrelle can draw on runs (a Linux desktop: Plank, GNOME's Dash-to-Dock,
// Ubuntu's dock, Plasma's or Cinnamon's panel may start later, and the lines come then by themselves). The panel's count, its
// note, and the welcome window's first step.
inline constexpr char noDockCount[] = QT_TRANSLATE_NOOP("PanelTexts", "No dock");
inline constexpr char noDock[] =
    QT_TRANSLATE_NOOP("PanelTexts", "No dock that Kestrelle can draw on is running.");
inline constexpr char noDockTitle[] = QT_TRANSLATE_NOOP("PanelTexts", "Start a Dock");
inline constexpr char startDock[] = QT_TRANSLATE_NOOP(
    "PanelTexts",
    "Kestrelle draws its lines on Plank, on GNOME\u2019s Dash-to-Dock and on Ubuntu Dock, and on "
    "the task manager of KDE Plasma\u2019s panel and Cinnamon\u2019s panel. Start Plank from your "
    "applications, or turn on Dash-to-Dock or Ubuntu Dock in GNOME\u2019s Extensions app. The "
    "lines appear as soon as the dock does.");

}  // namespace kestrelle::PanelTexts

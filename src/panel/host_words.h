// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QCoreApplication>
#include <QString>

namespace kestrelle {

// What the welcome window, the panel and the grant's prompt say about the Dock Kestrelle runs
// on: which key edits, where Kestrelle's item is, how access is given and how a line's menu
// opens. Each Dock host gives its own; these defaults are the Mac's own words, which the
// simulated Dock keeps.
struct HostWords {
  Q_DECLARE_TR_FUNCTIONS(HostWords)

 public:
  // The key that edits as the welcome window's picture shows it: a symbol over its name, or the
  // name alone where the key has no symbol. The Mac's key cap reads the same in every language.
  QString keySymbol = QStringLiteral("\u2325");
  QString keyName = QStringLiteral("option");
  // The welcome window's second step.
  QString addLine = tr("Hold \u2325 Option and click a dot between two Dock icons.");
  // Its third step, before and after the status item's symbol.
  QString lookBefore = tr("Click ");
  QString lookAfter =
      tr(" in the menu bar for colors, thickness and height. Right-click a line "
         "in the Dock to style just that one.");
  // The tooltip of the welcome window's sort button.
  QString sortTooltip =
      tr("Groups your apps by category and puts a line between groups. The Dock "
         "restarts. Undo is in the menu bar panel.");
  // The panel's hint, where the edit key is heard and where it is not.
  QString hint =
      tr("Hold \u2325 Option in the Dock to add, move or remove lines. Right-click a "
         "line to change just that one.");
  QString editHint =
      tr("Click Edit Lines\u2026 to add, move or remove lines, and Kestrelle's "
         "item when done. Right-click a line to change just that one.");
  // The buttons that give access: the welcome window's and the panel's.
  QString openSettings = tr("Open Settings");
  QString accessButton = tr("Open Accessibility Settings\u2026");
};

}  // namespace kestrelle

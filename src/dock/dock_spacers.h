// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Managed spacers: one spacer tile right after every item whose following line would be too
// crowded, taken out again once it is no longer needed. The system remembers the spacers it owns
// by the item key of the item they follow ("managedSpacers"), so it never removes one it does not
// own; a user's spacer that already stands where one is wanted is adopted.
namespace kestrelle::DockSpacers {

inline constexpr char managedKey[] = "managedSpacers";
inline constexpr double gapRatio = 0.286;  // gap between two icons, as a fraction of icon size
inline constexpr double artRatio = 0.727;  // share of an icon its artwork fills (preview only)
inline constexpr double minRoom = 4.0;     // least clearance on each side of a line, points

// True when a line of this thickness leaves less than minRoom on each side in the gap.
bool needsSpace(double thickness, double iconSize);

// "managedSpacers" of the program's own domain; absent or ill-typed reads as empty. The setter
// always writes the sorted array, even when nothing changed; false when it could not.
QSet<QString> managed();
bool setManaged(const QSet<QString>& keys);

struct ReconcileResult {
  QVariantList apps;
  QSet<QString> managed;
  bool changed = false;
};

// The removal and insertion passes over one list. Every position is searched afresh on the list
// as changed so far, so the order in which keys are visited does not matter; each managed key
// owns at most the one spacer directly after its item.
ReconcileResult reconcileApps(const QVariantList& apps, const QSet<QString>& wanted,
                              const QSet<QString>& managed);

enum class Reconciled {
  Failed,     // the Dock's list did not read, or the list or the managed set did not write
  Unchanged,  // the Dock already had the wanted spacers
  Rewritten,  // the list was rewritten (and the Dock restarted when asked)
};

// Reads the Dock's list and brings its managed spacers in line with the wanted keys. Backs up
// the list and writes the managed set only when there is anything to do; rewrites the list (and
// restarts the Dock when asked) only when it changed. A failure leaves the list and the managed
// set as they were, so a later call can try again.
Reconciled reconcile(const QSet<QString>& wanted, bool restart = true);

// The keys among the stored lines whose line needs room at this icon size.
QSet<QString> linesNeedingSpace(const QStringList& lines, double iconSize,
                                const std::function<double(const QString&)>& thicknessOf);
// The same with each line's effective thickness from its style or the global default.
QSet<QString> linesNeedingSpace(const QStringList& lines, double iconSize);

}  // namespace kestrelle::DockSpacers

#pragma once

#include <QSet>
#include <QString>
#include <optional>

// Sorting the Dock by category and undoing it, as transactions over the Dock's list and the
// program's own settings: each either completes or leaves both stores as they were. The caller
// keeps the refresh cycle off the Dock while one runs (batchUpdating), then applies the outcome.
namespace kestrelle::SortTransaction {

struct Outcome {
  // The Dock's list and the settings were rewritten; when false, nothing was.
  bool changed = false;
  // The spacer set the sort reconciled, for the refresh cycle's record; absent after an undo,
  // so that the next refresh reconciles against the restored lines.
  std::optional<QSet<QString>> reconciledSpacers;
  // The Dock must restart to pick up its rewritten list.
  bool restartDock = false;
  // The Dock's list could not be written and what was changed for it could not all be put back
  // either: the managed spacers or the undo snapshot may not match the Dock.
  bool rollbackFailed = false;
};

// Regroups the Dock's kept apps by category, stores the snapshot for undo first, puts the lines
// between the groups and the managed spacers where lines at this icon size need room. A sort
// that would leave the list and the lines as they are does nothing, so the snapshot of the
// user's own order survives a second press. Nothing happens when the Dock's list does not read
// or the snapshot cannot be stored; a list that cannot be written puts back what was changed.
Outcome sort(double iconSize);

// Puts back the order, lines, styles and managed spacers of the snapshot, keeping the apps and
// lines added since the sort, and removes the snapshot. A missing or damaged snapshot, or a list
// that cannot be written, changes nothing and keeps the snapshot.
Outcome undo();

}  // namespace kestrelle::SortTransaction

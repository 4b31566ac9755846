#pragma once

#include <QStringList>
#include <functional>

#include "dock/dock_arranger.h"
#include "dock/favorites_sort.h"

namespace kestrelle {

// The arranger of GNOME Shell's favourites, the order Dash-to-Dock shows and follows live: a sort
// and its undo rewrite "favorite-apps" through the store, and nothing else of GNOME's. The first
// sort keeps a backup of the list before anything is written; it takes no spacer tiles.
class FavoritesArranger : public DockArranger {
 public:
  using Dirs = std::function<QStringList()>;
  // `applicationDirs` gives the folders desktop ids are looked up in, first wins; by default the
  // environment's (DesktopId::applicationDirs).
  explicit FavoritesArranger(FavoritesSort::Store& store, Dirs applicationDirs = {});

  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override;

  // <Application Support>/Kestrelle/favorite-apps-before-sort.plist: the list as it was before
  // the first sort, written before the first change and never again.
  static QString backupPath();

 private:
  FavoritesSort::Store& store_;
  Dirs dirs_;
};

}  // namespace kestrelle

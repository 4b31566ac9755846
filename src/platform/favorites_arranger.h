#pragma once

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "dock/dock_arranger.h"
#include "dock/favorites_sort.h"
#include "platform/plan_applier.h"

namespace kestrelle {

// The arranger of GNOME Shell's favourites, the order Dash-to-Dock shows and follows live: a sort
// and its undo rewrite "favorite-apps" through the store, and nothing else of GNOME's. The plans'
// writes (favorites_sort.h) go around that one write, which may be answered late: the backup and
// the undo snapshot are applied before the list is sent; the lines follow once the store has said
// the list is stored, however late that is (the sort or undo then ends through the settled
// handler), and a list the store refused takes the writes before it back. It takes no spacer
// tiles.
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
  // A sort or undo sent and not yet answered: what it does once the list is stored.
  struct Pending {
    bool undo = false;
    QStringList before;  // the list as it was read
    FavoritesSort::Writes writes;
  };
  Outcome send(Pending pending);
  Outcome finish(const Pending& pending, bool stored);
  static Outcome stillWaiting();

  // The backup, the lines and Kestrelle's own settings; the list goes through the store.
  class Targets : public PlanApplier::Targets {
   public:
    bool write(const WritePlan::Write& write) override;
  };

  FavoritesSort::Store& store_;
  Dirs dirs_;
  std::optional<Pending> pending_;
  quint64 generation_ = 0;
};

}  // namespace kestrelle

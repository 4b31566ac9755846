#pragma once

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "dock/dock_arranger.h"
#include "dock/favorites_sort.h"

namespace kestrelle {

// The arranger of GNOME Shell's favourites, the order Dash-to-Dock shows and follows live: a sort
// and its undo rewrite "favorite-apps" through the store, and nothing else of GNOME's. The first
// sort keeps a backup of the list before anything is written; it takes no spacer tiles. The undo
// snapshot is stored before the list is sent; the lines follow once the store has said the list
// is stored, however late that is (the sort or undo then ends through the settled handler), and
// a list the store refused leaves the lines and the way back as they were.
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
    QSet<QString> lines;
    std::optional<QVariantMap> styles;  // written with an undo's lines, when they differ
    QVariant earlierUndo;               // put back when a sort's list is refused
  };
  Outcome send(const QStringList& favorites, Pending pending);
  Outcome finish(const Pending& pending, bool stored);
  static Outcome stillWaiting();

  FavoritesSort::Store& store_;
  Dirs dirs_;
  std::optional<Pending> pending_;
  quint64 generation_ = 0;
};

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "dock/dock_arranger.h"
#include "dock/favorites_sort.h"
#include "platform/cinnamon/cinnamon_eval_write.h"
#include "platform/plan_applier.h"

namespace kestrelle::Cinnamon {

// The grouped window list's pinned apps as the sort takes them: read from the applet's file, and
// written through the shell, which answers later.
class PinnedList {
 public:
  virtual ~PinnedList() = default;

  struct Read {
    std::optional<QStringList> ids;  // absent when the list did not read
    QString file;                    // the file read, or the one that was not there
    QString problem;                 // then why, as the end of a sentence starting with the file
  };
  virtual Read read() = 0;

  using Done = std::function<void(const PinnedWrite::Checked&)>;
  // Sends `ids` to be taken in place of `expected`; `done` runs once, later. False when nothing
  // could be sent (no shell on the bus, or a refused id): then `done` never runs.
  virtual bool write(const QStringList& expected, const QStringList& ids, Done done) = 0;
};

// The arranger of Cinnamon's pinned apps, by the same rules and plans as GNOME's favourites
// (favorites_sort.h) under keys of its own: a one-time backup of the list in Kestrelle's data
// folder and the undo snapshot are written before the list is sent; the lines follow once the
// shell says the applet took it; any other answer takes the writes before it back, and a backup
// this sort made with them. Nothing of Cinnamon's is written but the list, by the shell. Every
// write is answered later, so every sort and undo that gets as far as the shell ends through the
// settled handler.
class Arranger : public DockArranger {
 public:
  using Dirs = std::function<QStringList()>;
  // `applicationDirs` gives the folders desktop ids are looked up in, first wins; by default the
  // environment's (DesktopId::applicationDirs).
  explicit Arranger(PinnedList& list, Dirs applicationDirs = {});

  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override;

  // <Application Support>/Kestrelle/cinnamon-pinned-apps-before-sort.plist.
  static QString backupPath();
  static FavoritesSort::ListKeys keys();

 private:
  struct Pending {
    bool undo = false;
    QStringList before;
    FavoritesSort::Writes writes;
    // Whether this sort wrote the backup: one that the shell then refuses leaves none behind.
    bool wroteBackup = false;
  };
  Outcome send(Pending pending);
  Outcome finish(const Pending& pending, const PinnedWrite::Checked& answer);
  // The writes before the list taken back; false when one of them could not be.
  static bool takeBack(const Pending& pending);

  class Targets : public PlanApplier::Targets {
   public:
    bool write(const WritePlan::Write& write) override;
    bool wroteBackup = false;
  };

  PinnedList& list_;
  Dirs dirs_;
  std::optional<Pending> pending_;
  quint64 generation_ = 0;
  // Held by the answer a write waits for: an answer that comes after this arranger's end (the
  // store may outlive it) finds it gone and does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace kestrelle::Cinnamon

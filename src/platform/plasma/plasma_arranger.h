// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "dock/dock_arranger.h"
#include "dock/plasma_sort.h"
#include "platform/plan_applier.h"
#include "platform/plasma/plasma_script.h"

namespace kestrelle::Plasma {

// The arranger of Plasma's task managers: a sort and its undo rewrite each task manager's
// "launchers" through plasmashell's scripting (plasma_script.h), and nothing else of Plasma's.
// Every step waits on plasmashell, so both always answer pending and end through the settled
// handler: the lists are read, the plan made (plasma_sort.h), the backup and the undo snapshot
// applied, the lists sent in one script that writes nothing unless every task manager still holds
// the list read, and the lines written once plasmashell says the lists read back as sent. A script
// plasmashell refuses takes the writes before it back; one it does not answer in time keeps the
// undo snapshot, since the lists may still change, so that Undo finds the way back. It takes no
// spacer tiles.
class Arranger : public DockArranger {
 public:
  // Runs a script and hands its answer over later, from the event loop, never within the call.
  using Runner =
      std::function<void(const QString& script, std::function<void(const Script::Answer&)>)>;
  using Dirs = std::function<QStringList()>;

  // `appletsrc` is the file plasmashell saves its panels in; a sort is refused where it could not
  // be saved. `applicationDirs` gives the folders desktop ids are looked up in, first wins.
  Arranger(Runner run, QString appletsrc, Dirs applicationDirs = {});

  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override;

  // The file plasmashell keeps its panels in: ~/.config/plasma-org.kde.plasma.desktop-appletsrc.
  static QString defaultAppletsrc();
  // <Application Support>/Kestrelle/plasma-launchers-before-sort.plist: every task manager's list
  // as it was before the first sort, written before the first change and never again.
  static QString backupPath();
  // How long one script may take before it counts as unanswered.
  static constexpr int budgetMs = 3000;
  // Scripts through the client, each within the budget.
  static Runner through(Script::Client& client);

  // The backup, the lines and Kestrelle's own settings; the lists go through plasmashell.
  class Targets : public PlanApplier::Targets {
   public:
    bool write(const WritePlan::Write& write) override;
  };

 private:
  struct Pending {
    bool undo = false;
    PlasmaSort::Writes writes;
    QList<PlasmaSort::Applet> before;
  };

  Outcome begin(bool undo);
  void read(bool undo);
  std::optional<Outcome> planned(bool undo, const QList<PlasmaSort::Applet>& applets);
  void send(Pending pending);
  Outcome finish(const Pending& pending, const Script::Answer& answer);
  void end(const Outcome& outcome);

  Runner run_;
  QString appletsrc_;
  Dirs dirs_;
  bool busy_ = false;
  // The answers' callbacks hold a weak reference: the client may outlive the arranger.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrelle::Plasma

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "platform/plasma/appletsrc.h"

// Which of plasmashell's accessible objects are a task manager's launchers, and which app each
// stands for. Plasma's panel lays its widgets flat under the panel's frame: the launcher menu, the
// task manager's buttons, the tray and the clock are siblings, so the launchers are told apart by
// their shape (a run of push buttons of one size, each touching the next along the panel) and by
// what they say ("Launch Test Red" below "Test Red", in the user's language). A pinned app that
// runs is a new object named after its window's title in its launcher's slot: apps are matched to
// the applet's launchers by slot, and by name only where the slots cannot be right.
namespace kestrelle::Plasma {

// A push button as read from the bus.
struct PanelButton {
  QString name;
  QString description;
  QRect extents;  // root-window pixels
  bool operator==(const PanelButton&) const = default;
};
// A SHOWING frame of plasmashell's and the push buttons below it, in the tree's order.
struct PanelRead {
  QRect frame;
  std::vector<PanelButton> buttons;
  bool operator==(const PanelRead&) const = default;
};
// A launcher of a task manager as the desktop has it: its desktop file (empty where it stands for
// none) and the name that file shows.
struct Launcher {
  QString file;
  QString name;
  bool operator==(const Launcher&) const = default;
};
struct TaskLaunchers {
  Edge edge = Edge::None;
  std::vector<Launcher> launchers;
};
// One button of a task manager, with the app it stands for.
struct TaskSlot {
  QString title;
  QString file;  // the desktop file; empty where no launcher is known for it
  QRect extents;
  int dock = 0;  // which task manager, in the tree's order of their panels
  bool operator==(const TaskSlot&) const = default;
};

// The task manager's buttons among a panel's: the longest run of buttons of one size, each
// touching the next along the panel's long side, that the most of say they launch the app they
// are named after; a run where none says so counts only with two cells or more, each as thick as
// the panel (the tray's icons are thinner). Indices into `panel.buttons`;
// empty where the panel holds none.
std::vector<std::size_t> taskRun(const PanelRead& panel);

// How the read came out.
struct TaskRead {
  std::vector<TaskSlot> found;
  // Panels with a task manager's buttons whose launchers did not match them by slot (a list
  // being rewritten, a file that is stale or damaged): their buttons were matched by name.
  int mismatched = 0;
  // Panels caught mid-change: a task manager's cells not as thick as their panel (Plasma resizes
  // the panel and its cells one after the other), or its buttons not matching the launchers.
  // Such a read is read again.
  int unsettled = 0;
};
// Every task manager's buttons of the panels read, each panel matched with the task manager of its
// orientation whose launchers name the most of its buttons. A panel's first buttons are its
// launchers in order (running apps that are not pinned come after them): slot i stands for
// launcher i unless a button is named after another launcher's app, or there are fewer buttons
// than launchers; then each button named after exactly one launcher's app stands for it, and the
// others for no file. Absent where no panel holds a task manager's buttons.
std::optional<TaskRead> taskSlots(const std::vector<PanelRead>& panels,
                                  const std::vector<TaskLaunchers>& tasks);

// The items the controller draws on: each slot keyed by its desktop file (as on every Dock, so
// that a line follows an app from Dock to Dock) or by its title where it has none, its frame the
// square of the cell's short side centred in the cell (Plasma centres its icons in their cells,
// so the middle between two squares is the boundary between their cells). Qt's bridge reports
// extents in plasmashell's own logical pixels, which are the desktop's points wherever Plasma's
// scale reaches every program of the session (QT_SCREEN_SCALE_FACTORS, QT_SCALE_FACTOR): they
// are taken as they are. A slot whose frame is no screen's is left out.
std::vector<DockItem> dockItems(const std::vector<TaskSlot>& found);

// Each task manager's launchers as files and the names their entries show in `locale`'s
// language (Name[ll_CC], Name[ll], Name); a launcher that stands for no file keeps an empty one,
// and an entry that cannot be read an empty name. Bounded: an entry larger than a desktop entry
// can reasonably be is not read.
std::vector<TaskLaunchers> resolved(const std::vector<TaskManager>& tasks,
                                    const QStringList& applicationDirs, const QString& locale);

}  // namespace kestrelle::Plasma

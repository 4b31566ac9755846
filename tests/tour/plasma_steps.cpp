// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour on KDE Plasma (kwin_x11 and plasmashell), on a display and private buses of their own
// once GNOME Shell has gone: one plasmashell start for every step. Kestrelle finds the panel's
// task manager by itself; the panel, opened as a second launch opens it, sorts the launchers and
// undoes it.

#include "tour.h"

namespace tour {

namespace {

// The rig's apps in the order pinned, each of a kind its desktop entry names.
const QList<std::pair<QString, QString>> kPlasmaApps = {{"test-red", "Network;WebBrowser;"},
                                                        {"test-green", "Game;ArcadeGame;"},
                                                        {"test-blue", "Network;WebBrowser;"},
                                                        {"test-gold", "System;TerminalEmulator;"},
                                                        {"test-plum", "GTK;Network;Email;"}};

QStringList launcherUrls(const QStringList& ids) {
  QStringList out;
  for (const QString& id : ids) out << "applications:" + id + ".desktop";
  return out;
}

}  // namespace

void Tour::plasmaSteps() {
  plasmaLines();
  plasmaSort();
  // plasmashell ends here rather than with the tour: it takes a core while it starts.
  d_ = nullptr;
  plasma_.reset();
}

void Tour::plasmaLines() {
  begin("plasma-lines");
  d_ = nullptr;
  gnome_.reset();
  plankReader_.reset();
  plank_.reset();
  qunsetenv("GDK_SCALE");
  qunsetenv("QT_SCALE_FACTOR");
  QString missing;
  expect(PlasmaDesktop::available(&missing),
         "KDE Plasma is not installed (missing: " + missing + "); scripts/setup.sh installs it");
  plasma_ = std::make_unique<PlasmaDesktop>();
  expect(plasma_->ok(), "no display or no buses for Plasma");
  d_ = &plasma_->desktop();
  QStringList ids;
  for (const auto& [id, categories] : kPlasmaApps) ids << id;
  plasma_->setPanel(PlasmaDesktop::Edge::Bottom, 44, ids);
  expect(plasma_->startShell(), "plasmashell showed no task manager on the accessibility bus");
  for (const auto& [id, categories] : kPlasmaApps) plasma_->setCategories(id, categories);
  // Started with no --dock: Kestrelle finds Plasma's task manager by itself.
  const QStringList lines{"test-red", "test-gold"};
  plasma_->startKestrelle(lines);
  QString why;
  expect(Desktop::waitFor([&] { return plasma_->centredOnBoundaries(lines, &why); }, 20s),
         "the lines never stood centred on the task manager's boundaries: " + why);
  awayFromDock();
  settle();
  const QImage shot = d_->screenshot();
  for (const QString& id : lines) {
    const std::optional<QRect> line = lineWindow(plasma_->desktopFile(id));
    expect(line && brightest(shot, line->center()) > 200, "no white line after " + id);
  }
  save(shot, plasmaArea(),
       "Kestrelle on KDE Plasma's panel, started without naming a dock: it finds the Icons-only "
       "Task Manager by itself, reads its launchers through the accessibility bus, and draws the "
       "lines stored after the red and the gold app centred on the boundaries between them.");
}

void Tour::plasmaSort() {
  begin("plasma-sort");
  const QStringList before = plasma_->launchers();
  const QStringList linesBefore = plasma_->storedLines();
  const std::optional<QRect> panel = plasmaPanel();
  click(panel->topLeft() + kPanelSort);
  const QStringList grouped{"test-red", "test-blue", "test-plum", "test-green", "test-gold"};
  expect(Desktop::waitFor([&] { return plasma_->launchers() == launcherUrls(grouped); }, 10s),
         "the launchers were not grouped: " + plasma_->launchers().join(", "));
  const QStringList ends{"test-blue", "test-plum", "test-green"};
  QStringList endKeys;
  for (const QString& id : ends) endKeys << plasma_->desktopFile(id);
  endKeys.sort();
  QString why;
  expect(Desktop::waitFor(
             [&] {
               return plasma_->storedLines() == endKeys && plasma_->centredOnBoundaries(ends, &why);
             },
             10s),
         "the lines do not stand after each group but the last: " + why);
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *plasmaPanel(), plasmaArea(),
          "Sort Dock by Category on Plasma: the task manager's launchers rewritten through "
          "plasmashell's own scripting in groups of the kind their desktop entries name (web "
          "browsers, then mail, games and system tools), shown live; a line after each group but "
          "the last.");

  begin("plasma-undo");
  click(plasmaPanel()->topLeft() + kPanelUndo);
  expect(Desktop::waitFor([&] { return plasma_->launchers() == before; }, 10s),
         "Undo did not bring back the launchers: " + plasma_->launchers().join(", "));
  expect(Desktop::waitFor(
             [&] {
               return plasma_->storedLines() == linesBefore &&
                      plasma_->centredOnBoundaries({"test-red", "test-gold"}, &why);
             },
             10s),
         "the lines after the red and the gold app did not come back: " + why);
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *plasmaPanel(), plasmaArea(),
          "Undo on Plasma: the exact launchers before the sort, in their order, and their lines "
          "after the red and the gold app.");
}

// The task manager's launchers with the panel around them.
QRect Tour::plasmaArea() const {
  QRect area;
  for (const PlasmaDesktop::Button& b : plasma_->buttons()) area |= b.frame;
  return area.adjusted(-12, -12, 12, 12) & screen();
}

// The panel, opened as a second launch opens it: a tray host is registered in this session though
// no panel shows a tray, so Kestrelle's item may be in none a click can reach.
std::optional<QRect> Tour::plasmaPanel() {
  std::optional<QRect> panel = d_->windowGeometry("kestrelle-panel");
  if (!panel) d_->launchAppAgain(3000);
  expect(Desktop::waitFor([&] { return bool(panel = d_->windowGeometry("kestrelle-panel")); }, 3s),
         "no panel after a second launch");
  return panel;
}

}  // namespace tour

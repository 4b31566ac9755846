// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour on GNOME Shell with Dash-to-Dock, on a display and private buses of their own once
// Plank has gone: one shell start for every step. Kestrelle finds the dock by itself and reads it
// through the accessibility bus; its status item stands under the top bar; the panel sorts the
// favourites and undoes it.

#include "tour.h"

namespace tour {

namespace {

// The apps of Plank's steps, with the same themed icons and kinds, pinned as the favourites in
// this order: a user's lines follow the same apps from Plank to Dash-to-Dock.
struct DockApp {
  GnomeDesktop::App app;
  QString icon;
  QString categories;
};
const QList<DockApp> kDockApps = {
    {{"files", "Files"}, "user-home", "System;FileManager;"},
    {{"mail", "Mail"}, "mail-read", "GTK;Network;Email;"},
    {{"web", "Web"}, "web-browser", "Network;WebBrowser;"},
    {{"terminal", "Terminal"}, "utilities-terminal", "System;TerminalEmulator;"},
    {{"editor", "Editor"}, "accessories-text-editor", "Development;IDE;X-Editor;"},
    {{"photos", "Photos"}, "camera-photo", "Graphics;Photography;"}};

QStringList desktopIds(const QStringList& apps) {
  QStringList ids;
  for (const QString& app : apps) ids << app + ".desktop";
  return ids;
}

QString namesOf(const QStringList& desktopIds) {
  QStringList names;
  for (const QString& id : desktopIds) {
    const QString app = QString(id).remove(".desktop");
    for (const DockApp& a : kDockApps)
      if (a.app.id == app) names << a.app.name;
  }
  return names.join(", ");
}

}  // namespace

void Tour::dashToDockSteps() {
  dashToDockLines();
  dashToDockPanel();
  dashToDockSort();
  // The shell ends here rather than with the tour: it takes a core while it runs.
  d_ = nullptr;
  gnome_.reset();
}

void Tour::dashToDockLines() {
  begin("dash-to-dock-lines");
  // Plank goes; GNOME Shell comes on a display and buses of its own. Its steps are at a scale of
  // one, whatever Plank's were.
  d_ = nullptr;
  plankReader_.reset();
  plank_.reset();
  qunsetenv("GDK_SCALE");
  qunsetenv("QT_SCALE_FACTOR");
  QString missing;
  expect(GnomeDesktop::available(&missing),
         "GNOME Shell with Dash-to-Dock is not installed (missing: " + missing +
             "); scripts/setup.sh installs it");
  QList<GnomeDesktop::App> apps;
  for (const DockApp& a : kDockApps) apps << a.app;
  gnome_ = std::make_unique<GnomeDesktop>(apps);
  expect(gnome_->ok(), "no display or no buses for GNOME Shell");
  d_ = &gnome_->desktop();
  // The entries with the icon theme's icons and their kinds, written before the shell reads them.
  for (const DockApp& a : kDockApps) {
    d_->env().writeRawFile(
        gnome_->desktopFile(a.app.id),
        ("[Desktop Entry]\nType=Application\nName=" + a.app.name +
         "\nExec=/bin/true\nIcon=" + a.icon + "\nCategories=" + a.categories + "\n")
            .toUtf8());
  }
  expect(gnome_->startShell(), "GNOME Shell showed no dock on the accessibility bus");
  std::fprintf(stderr, "tour: GNOME Shell with Dash-to-Dock started in %lld ms\n",
               static_cast<long long>(gnome_->lastStartMs()));
  // Started with no --dock: Kestrelle finds Dash-to-Dock by itself.
  const QStringList ids{"files", "terminal"};
  gnome_->startKestrelle(ids, /*nameTheDock=*/false);
  QString why;
  expect(Desktop::waitFor([&] { return gnome_->centredOnBoundaries(ids, &why); }, 15s),
         "the lines never stood centred in Dash-to-Dock's gaps: " + why);
  awayFromDock();
  settle();
  const QImage shot = d_->screenshot();
  for (const QString& id : ids) {
    const std::optional<QRect> line = lineWindow(gnome_->desktopFile(id));
    expect(line && brightest(shot, line->center()) > 130, "no white line after " + id);
  }
  save(shot, gnomeDockArea(),
       "Kestrelle on GNOME's Dash-to-Dock, started without naming a dock: it finds Dash-to-Dock "
       "by itself, reads its icons through the accessibility bus, and draws the lines stored "
       "after Files and Terminal centred in the dock's gaps. The short line before Trash is the "
       "dock's own separator.");
}

void Tour::dashToDockPanel() {
  begin("dash-to-dock-panel");
  expect(
      Desktop::waitFor([&] { return bool(item_ = d_->windowGeometry("kestrelle-status")); }, 10s),
      "no status item on GNOME");
  // No tray here: the status item stands at the right just under the top bar, which keeps every
  // click on it for its own menus.
  const std::optional<QRect> free = d_->workArea();
  expect(free && item_->top() >= free->top() && free->top() > 0,
         "the status item covers GNOME's top bar");
  expect(item_->center().x() > screen().center().x(), "the status item is not at the right");
  const std::optional<QRect> panel = openPanel();
  expect(screen().contains(*panel), "the panel leaves the screen");
  expect(panel->top() >= free->top(), "the panel covers GNOME's top bar");
  expect(panel->left() <= item_->right() + 1 && panel->right() >= item_->left() - 1,
         "the panel is not beside the status item");
  settle();
  // From the top of the screen, so that the top bar shows above the status item.
  save(d_->screenshot(), panel->united(*item_).united(QRect(item_->left(), 0, 1, 1)),
       "No tray on this GNOME: Kestrelle's status item stands at the right just under the top "
       "bar, clear of the bar's own menus, and a click on it opens the panel beside it, wholly "
       "on the screen.");
}

void Tour::dashToDockSort() {
  begin("dash-to-dock-sort");
  const QStringList before = gnome_->favorites();
  const QStringList linesBefore = gnome_->storedLines();
  std::optional<QRect> panel = openPanel();
  click(panel->topLeft() + kPanelSort);
  const QStringList grouped = desktopIds({"web", "mail", "photos", "files", "terminal", "editor"});
  expect(Desktop::waitFor([&] { return gnome_->favorites() == grouped; }, 5s),
         "the favourites were not grouped: " + namesOf(gnome_->favorites()));
  const QStringList ends{"web", "mail", "photos", "files"};
  QStringList endKeys;
  for (const QString& id : ends) endKeys << gnome_->desktopFile(id);
  endKeys.sort();
  QString why;
  expect(Desktop::waitFor(
             [&] {
               return gnome_->storedLines() == endKeys && gnome_->centredOnBoundaries(ends, &why);
             },
             5s),
         "the lines do not stand after each group but the last: " + why);
  expect(Desktop::waitFor(
             [&] { return shownLines() == QSet<QString>(endKeys.begin(), endKeys.end()); }, 5s),
         "other lines than the groups' ends stay on Dash-to-Dock");
  // The panel stays open for Undo; the dock, far below it, shown beside it.
  panel = openPanel();
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *panel, gnomeDockArea(),
          "Sort Dock by Category on Dash-to-Dock: GNOME's favourites rewritten in groups of the "
          "kind their desktop entries name (" +
              namesOf(gnome_->favorites()) +
              "), and the dock follows live; a line after each group but the last. The short line "
              "before Trash is the dock's own separator.");

  begin("dash-to-dock-undo");
  click(panel->topLeft() + kPanelUndo);
  expect(Desktop::waitFor([&] { return gnome_->favorites() == before; }, 5s),
         "Undo did not bring back the favourites: " + namesOf(gnome_->favorites()));
  expect(Desktop::waitFor(
             [&] {
               return gnome_->storedLines() == linesBefore &&
                      gnome_->centredOnBoundaries({"files", "terminal"}, &why);
             },
             5s),
         "the lines after Files and Terminal did not come back: " + why);
  expect(Desktop::waitFor(
             [&] { return shownLines() == QSet<QString>(linesBefore.begin(), linesBefore.end()); },
             5s),
         "lines of the sort stay on Dash-to-Dock after Undo");
  panel = openPanel();
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *panel, gnomeDockArea(),
          "Undo on Dash-to-Dock: the exact favourites before the sort (" +
              namesOf(gnome_->favorites()) +
              ") and their lines, after Files and Terminal. The short line after Web is "
              "Dash-to-Dock's own separator, which it leaves there after a rewrite of its "
              "favourites; no window of Kestrelle's stands there.");
  closePanel();
}

// Dash-to-Dock at the bottom with its background around: its apps' buttons and Trash, and room
// for Show Applications at the right end, which the dock's reader leaves out (no app of it).
QRect Tour::gnomeDockArea() const {
  QRect area;
  const std::vector<GnomeDesktop::Button> buttons = gnome_->buttons();
  for (const GnomeDesktop::Button& b : buttons) area |= b.frame;
  const int end = buttons.empty() ? 0 : buttons.back().frame.width();
  return area.adjusted(-12, -12, 12 + end, 12) & screen();
}

// The pointer rests over the empty desktop, so that no icon shows it or its hover.
void Tour::awayFromDock() {
  d_->xdotool({"mousemove", "720", "450"});
}

}  // namespace tour

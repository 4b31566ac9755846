// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour on Cinnamon's panel, on a display and private buses of their own once GNOME Shell has
// gone: one shell start for every step. Kestrelle finds Cinnamon by itself and reads the grouped
// window list through the shell's Eval; its icon stands in Cinnamon's tray; the panel sorts the
// pinned apps and undoes it.

#include "tour.h"

namespace tour {

namespace {

// The apps of the other Linux docks' steps, with the same themed icons and kinds, pinned in this
// order: a user's lines follow the same apps from dock to dock.
struct PanelApp {
  CinnamonDesktop::App app;
  QString icon;
};
const QList<PanelApp> kPanelApps = {
    {{"files", "Files", "System;FileManager;"}, "user-home"},
    {{"mail", "Mail", "GTK;Network;Email;"}, "mail-read"},
    {{"web", "Web", "Network;WebBrowser;"}, "web-browser"},
    {{"terminal", "Terminal", "System;TerminalEmulator;"}, "utilities-terminal"},
    {{"editor", "Editor", "Development;IDE;X-Editor;"}, "accessories-text-editor"},
    {{"photos", "Photos", "Graphics;Photography;"}, "camera-photo"}};

QStringList desktopIds(const QStringList& apps) {
  QStringList ids;
  for (const QString& app : apps) ids << app + ".desktop";
  return ids;
}

QString namesOf(const QStringList& desktopIds) {
  QStringList names;
  for (const QString& id : desktopIds) {
    const QString app = QString(id).remove(".desktop");
    for (const PanelApp& a : kPanelApps)
      if (a.app.id == app) names << a.app.name;
  }
  return names.join(", ");
}

}  // namespace

void Tour::cinnamonSteps() {
  cinnamonLines();
  cinnamonSort();
  // The shell ends here rather than with the tour: it takes a core while it runs.
  d_ = nullptr;
  cinnamon_.reset();
}

void Tour::cinnamonLines() {
  begin("cinnamon-lines");
  d_ = nullptr;
  plankReader_.reset();
  plank_.reset();
  gnome_.reset();
  qunsetenv("GDK_SCALE");
  qunsetenv("QT_SCALE_FACTOR");
  QString missing;
  expect(CinnamonDesktop::available(&missing),
         "Cinnamon is not installed (missing: " + missing + "); scripts/setup.sh installs it");
  QList<CinnamonDesktop::App> apps;
  for (const PanelApp& a : kPanelApps) apps << a.app;
  cinnamon_ = std::make_unique<CinnamonDesktop>(apps);
  expect(cinnamon_->ok(), "no display or no buses for Cinnamon");
  d_ = &cinnamon_->desktop();
  // The entries with the icon theme's icons, written before the shell reads them.
  for (const PanelApp& a : kPanelApps)
    d_->env().writeRawFile(
        cinnamon_->desktopFile(a.app.id),
        ("[Desktop Entry]\nType=Application\nName=" + a.app.name +
         "\nExec=/bin/true\nIcon=" + a.icon + "\nCategories=" + a.app.categories + "\n")
            .toUtf8());
  expect(cinnamon_->setPanel("bottom", 40), "Cinnamon's panel settings could not be set");
  expect(cinnamon_->startShell(), "Cinnamon's panel showed no window list");
  std::fprintf(stderr, "tour: Cinnamon started in %lld ms\n",
               static_cast<long long>(cinnamon_->lastStartMs()));
  // Started with no --dock: Kestrelle finds Cinnamon by itself.
  const QStringList ids{"files", "terminal"};
  cinnamon_->startKestrelle(ids);
  QString why;
  expect(Desktop::waitFor([&] { return cinnamon_->centredInGaps(ids, &why); }, 15s),
         "the lines never stood centred in Cinnamon's gaps: " + why);
  awayFromDock();
  // The shell fades its panel in at its start.
  QThread::msleep(1000);
  const QImage shot = d_->screenshot();
  for (const QString& id : ids) {
    const std::optional<QRect> line = lineWindow(cinnamon_->desktopFile(id));
    expect(line && brightest(shot, line->center()) > 130, "no white line after " + id);
  }
  save(shot, cinnamonPanelArea(),
       "Kestrelle on Cinnamon, Linux Mint's desktop, started without naming a dock: it finds "
       "Cinnamon on the session bus by itself, reads the pinned apps of the panel's grouped "
       "window list through the shell, and draws the lines stored after Files and Terminal "
       "centred in the 2 px gaps between the buttons.");

  begin("cinnamon-tray");
  expect(Desktop::waitFor(
             [&] {
               return (item_ = d_->appWindowGeometry("Kestrelle")) &&
                      item_->top() >= screen().bottom() - 40;
             },
             10s),
         "no icon of Kestrelle's in Cinnamon's tray");
  const std::optional<QRect> panel = openCinnamonPanel();
  expect(panel->bottom() <= screen().bottom() - 40, "the panel covers Cinnamon's");
  expect(panel->left() <= item_->center().x() && panel->right() >= item_->center().x(),
         "the panel is not over the icon");
  awayFromDock();
  settle();
  save(d_->screenshot(), panel->united(*item_),
       "Kestrelle's icon in Cinnamon's tray, among the panel's own: one click opens the panel "
       "above it, over the icon and wholly on the screen.");
}

void Tour::cinnamonSort() {
  begin("cinnamon-sort");
  const QStringList before = cinnamon_->pinnedInFile();
  const QStringList linesBefore = cinnamon_->storedLines();
  std::optional<QRect> panel = openCinnamonPanel();
  click(panel->topLeft() + kPanelSort);
  const QStringList grouped = desktopIds({"web", "mail", "photos", "files", "terminal", "editor"});
  expect(Desktop::waitFor([&] { return cinnamon_->pinnedInFile() == grouped; }, 5s),
         "the pinned apps were not grouped: " + namesOf(cinnamon_->pinnedInFile()));
  const QStringList ends{"web", "mail", "photos", "files"};
  QStringList endKeys;
  for (const QString& id : ends) endKeys << cinnamon_->desktopFile(id);
  endKeys.sort();
  QString why;
  expect(Desktop::waitFor(
             [&] {
               return cinnamon_->storedLines() == endKeys && cinnamon_->centredInGaps(ends, &why);
             },
             5s),
         "the lines do not stand after each group but the last: " + why);
  panel = openCinnamonPanel();
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *panel, cinnamonPanelArea(),
          "Sort Dock by Category on Cinnamon: the grouped window list's pinned apps rewritten "
          "through the shell in groups of the kind their desktop entries name (" +
              namesOf(cinnamon_->pinnedInFile()) +
              "), and the panel follows live; a line after each group but the last.");

  begin("cinnamon-undo");
  click(panel->topLeft() + kPanelUndo);
  expect(Desktop::waitFor([&] { return cinnamon_->pinnedInFile() == before; }, 5s),
         "Undo did not bring back the pinned apps: " + namesOf(cinnamon_->pinnedInFile()));
  expect(Desktop::waitFor(
             [&] {
               return cinnamon_->storedLines() == linesBefore &&
                      cinnamon_->centredInGaps({"files", "terminal"}, &why);
             },
             5s),
         "the lines after Files and Terminal did not come back: " + why);
  panel = openCinnamonPanel();
  awayFromDock();
  settle();
  saveTwo(d_->screenshot(), *panel, cinnamonPanelArea(),
          "Undo on Cinnamon: the exact pinned apps before the sort (" +
              namesOf(cinnamon_->pinnedInFile()) + ") and their lines, after Files and Terminal.");
  click(item_->center());
}

// The grouped window list's buttons with the panel around them.
QRect Tour::cinnamonPanelArea() const {
  QRect area;
  for (const kestrelle::Cinnamon::Button& b : cinnamon_->buttons()) area |= b.box.toAlignedRect();
  return area.adjusted(-12, -12, 12, 12) & screen();
}

// Kestrelle's panel, found by its class: under Cinnamon's window manager xdotool's search by name
// does not find it.
std::optional<QRect> Tour::openCinnamonPanel() {
  std::optional<QRect> panel = d_->appWindowGeometry("kestrelle-panel");
  if (!panel) {
    click(item_->center());
    expect(Desktop::waitFor([&] { return bool(panel = d_->appWindowGeometry("kestrelle-panel")); },
                            3s),
           "the icon in Cinnamon's tray opened no panel");
  }
  return panel;
}

}  // namespace tour

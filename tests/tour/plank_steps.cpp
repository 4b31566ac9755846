// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour on the real Plank, on a display and session bus of its own once the simulated Mac
// has gone: lines centred in its gaps, Alt's zones, the line menu, sorting and Undo.

#include "tour.h"

namespace tour {

namespace {

const QList<PlankDesktop::App> kPlankApps = {{"files", "user-home"},
                                             {"mail", "mail-read"},
                                             {"web", "web-browser"},
                                             {"terminal", "utilities-terminal"},
                                             {"editor", "accessories-text-editor"},
                                             {"photos", "camera-photo"}};

}  // namespace

void Tour::plankSteps() {
  plankLines();
  plankEditZones();
  plankLineMenu();
  plankSort();
}

void Tour::plankLines() {
  begin("plank-lines");
  // The simulated Mac goes; Plank comes on a display and a session bus of its own, with
  // launchers drawn from the icon theme and two lines stored under their desktop files.
  d_ = nullptr;
  own_.reset();
  // At a scale of two (KESTRELLE_TOUR_SCALE=2) both draw at twice the size, each as its toolkit
  // does on a screen of high density: Plank with GTK's scale, Kestrelle with Qt's. Both then
  // speak logical pixels, half the screen's.
  if (scale_ != 1) {
    qputenv("GDK_SCALE", QByteArray::number(scale_));
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale_));
  }
  plank_ = std::make_unique<PlankDesktop>(PlankDesktop::Icons::Themed, kPlankApps);
  expect(plank_->ok(), "no display or no session bus for Plank");
  d_ = &plank_->desktop();
  expect(plank_->atBottom(), "Plank's settings could not be set");
  plankReader_ = std::make_unique<PlankReader>(*plank_);
  plankReader_->startPlank();
  expect(Desktop::waitFor([&] { return items().size() == std::size_t(kPlankApps.size()); }, 10s),
         QStringLiteral("Plank lists %1 launchers").arg(items().size()));
  const QString files = plank_->desktopFile("files");
  const QString terminal = plank_->desktopFile("terminal");
  plank_->startKestrelle({files, terminal});
  expect(Desktop::waitFor([&] { return centredInGap(files) && centredInGap(terminal); }, 10s),
         "the lines never stood centred in Plank's gaps");
  // Plank's plate fades in.
  QThread::msleep(1000);
  const QImage shot = d_->screenshot();
  for (const QString& key : {files, terminal})
    expect(brightest(shot, at(key)) > 130, "no white line after " + key);
  save(shot, plankArea(),
       "Kestrelle on Plank, the Linux dock: it finds Plank on the session bus by itself and "
       "draws its lines, after Files and Terminal, centred in Plank's gaps, each as tall as an "
       "icon.");
}

void Tour::plankEditZones() {
  begin("plank-edit-zones");
  const QImage before = d_->screenshot();
  const qsizetype gapCount = qsizetype(gaps().size());
  expect(gapCount == kPlankApps.size() - 1, QStringLiteral("%1 gaps on Plank").arg(gapCount));
  d_->xdotool({"keydown", "alt"});
  const bool shown = Desktop::waitFor([&] { return zones() == gapCount; }, 3s);
  settle();
  const QImage shot = d_->screenshot();
  d_->xdotool({"keyup", "alt"});
  expect(shown, QStringLiteral("%1 zones for %2 gaps on Plank").arg(zones()).arg(gapCount));
  const QPoint dot = at(plank_->desktopFile("mail"));
  expect(distance(shot.pixelColor(dot), before.pixelColor(dot)) > 60, "no dot in Mail's gap");
  save(shot, plankArea(),
       "Alt held alone on Plank: every gap shows its zone, a dot where a line can go and the "
       "lines already there inside theirs.");
  expect(Desktop::waitFor([&] { return zones() == 0; }, 3s), "the dots stay after Alt");
}

void Tour::plankLineMenu() {
  begin("plank-line-menu");
  const QString files = plank_->desktopFile("files");
  chooseRedInLineMenu(files, "no line after Files",
                      "A right-click on a line on Plank opens the same menu as on the Dock; the "
                      "pointer rests on Red.");
  // The pointer leaves the dock, so that the picture shows the line alone.
  d_->xdotool({"mousemove", "720", "300"});
  expect(Desktop::waitFor([&] { return showsHue(d_->screenshot(), at(files), kRed); }, 2s),
         "the line after Files is not drawn red on Plank");
  begin("plank-red-line");
  settle();
  const QImage shot = d_->screenshot();
  expect(!showsHue(shot, at(plank_->desktopFile("terminal")), kRed) &&
             brightest(shot, at(plank_->desktopFile("terminal"))) > 130,
         "the line after Terminal did not stay white");
  save(shot, plankArea(),
       "Red chosen: the line after Files is drawn red on Plank, the one after Terminal stays "
       "white.");
}

// Sorting Plank: each launcher's kind comes from its desktop entry; Plank's own launcher files
// are never touched.
void Tour::plankSort() {
  begin("plank-before-sort");
  const QList<std::pair<QString, QByteArray>> kinds{
      {"files", "System;FileManager;"},        {"mail", "GTK;Network;Email;"},
      {"web", "Network;WebBrowser;"},          {"terminal", "System;TerminalEmulator;"},
      {"editor", "Development;IDE;X-Editor;"}, {"photos", "Graphics;Photography;"}};
  for (const auto& [app, categories] : kinds) {
    QFile entry(plank_->desktopFile(app));
    expect(entry.open(QIODevice::ReadOnly), "no desktop entry for " + app);
    const QByteArray bytes = entry.readAll() + "Categories=" + categories + '\n';
    entry.close();
    d_->env().writeRawFile(plank_->desktopFile(app), bytes);
  }
  auto keys = [&](const QStringList& apps) {
    QStringList out;
    for (const QString& app : apps) out.append(plank_->desktopFile(app));
    return out;
  };
  expect(Desktop::waitFor([&] { return bool(item_ = d_->windowGeometry("kestrelle-status")); }, 3s),
         "no status item beside Plank");
  // The panel beside the dock; at a scale of two it reaches down over the dock, which is then
  // shown alone with the panel closed, and the panel opened again for the next click.
  auto picture = [&](std::optional<QRect>& panel, const QString& caption) {
    if (!panel->intersects(plankArea())) {
      saveTwo(d_->screenshot(), *panel, plankArea(), caption);
      return;
    }
    closePanel();
    settle();
    save(d_->screenshot(), plankArea(), caption);
    panel = openPanel();
  };
  const QStringList before = plankOrder();
  const QStringList linesBefore = lines();
  std::optional<QRect> panel = openPanel();
  settle();
  picture(panel, "Plank before sorting: " + names(before) +
                     ", with the lines after Files (red) and Terminal; the panel's Sort Dock by "
                     "Category works on Plank as on the Dock.");

  begin("plank-sort");
  click(panel->topLeft() + kPanelSort * scale_);
  const QStringList grouped = keys({"web", "mail", "photos", "files", "terminal", "editor"});
  expect(Desktop::waitFor([&] { return plankOrder() == grouped; }, 5s),
         "Plank did not show its launchers grouped: " + names(plankOrder()));
  const QStringList ends = keys({"web", "mail", "photos", "files"});
  expect(Desktop::waitFor(
             [&] {
               return shownLines() == QSet<QString>(ends.begin(), ends.end()) &&
                      std::all_of(ends.begin(), ends.end(),
                                  [&](const QString& k) { return centredInGap(k); });
             },
             5s),
         "the lines do not stand after each group but the last");
  expect(lineStyle(plank_->desktopFile("files")).value("color") == kRedHex,
         "the line after Files lost its red");
  panel = d_->windowGeometry("kestrelle-panel");
  expect(bool(panel), "the panel closed while sorting");
  // Plank's plate fades in after its restart.
  QThread::msleep(1000);
  picture(panel,
          "Sort Dock by Category on Plank: the launchers grouped by the kind their desktop "
          "entries name (" +
              names(plankOrder()) +
              "), a line after each group but the last; Plank's dock-items is rewritten and "
              "Plank restarted, its launcher files untouched. The line after Files keeps its "
              "red.");

  begin("plank-undo");
  click(panel->topLeft() + kPanelUndo * scale_);
  expect(Desktop::waitFor([&] { return plankOrder() == before; }, 5s),
         "Undo did not bring back Plank's order: " + names(plankOrder()));
  expect(Desktop::waitFor(
             [&] {
               return shownLines() == QSet<QString>(linesBefore.begin(), linesBefore.end()) &&
                      std::all_of(linesBefore.begin(), linesBefore.end(),
                                  [&](const QString& k) { return centredInGap(k); });
             },
             5s),
         "the lines did not come back after Undo");
  panel = d_->windowGeometry("kestrelle-panel");
  expect(bool(panel), "the panel closed on Undo");
  QThread::msleep(1000);
  picture(panel, "Undo on Plank: the exact order before the sort (" + names(plankOrder()) +
                     ") and its lines, after Files (red) and Terminal.");
  closePanel();
}

// Plank's launchers as it shows them now, by desktop file.
QStringList Tour::plankOrder() const {
  QStringList keys;
  for (const kestrelle::DockItem& item : items()) keys.append(item.key);
  return keys;
}

QString Tour::names(const QStringList& keys) {
  QStringList out;
  for (const QString& key : keys) out.append(QFileInfo(key).baseName());
  return out.join(", ");
}

}  // namespace tour

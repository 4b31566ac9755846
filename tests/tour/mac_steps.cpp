// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour on the simulated Mac: the real kestrelle-dock and kestrelle on a private X display
// with a compositor, from the first launch and the access grant through editing, the menus,
// the panel, sorting and a Dock on the left.

#include "tour.h"

namespace tour {

namespace {

// These paths are also the keys of the lines: a line is stored, looked up and compared by the path
// of the app it stands after.
const QString kMail = "/Applications/Mail.app";
const QString kPhotos = "/Applications/Photos.app";
const QString kFaceTime = "/Applications/FaceTime.app";
const QString kReminders = "/Applications/Reminders.app";
const QString kPrivacy = "Privacy & Security — Accessibility";
const QString kPrompt = "Accessibility Access";
const QColor kGreen(52, 199, 89);        // a step done
// The stored form, two digits longer than what the tour types: left(7) of it gives "#5E5CE6".
const QString kCustomHex = "#5E5CE6FF";  // not among the presets

// Where things stand inside kestrelle's and the simulated Dock's windows, from their top-left
// corners; the end-to-end tests rely on the same offsets.
const QPoint kPrivacySwitch(17, 41);      // Kestrelle's switch, the first of the privacy window
constexpr int kPanelThicknessRowY = 176;  // the settings panel's second swatch row
// Counts cells from 0, 29 pixels apart, the first 30 pixels from the panel's left edge. Cell 2 of
// the row at 176 is therefore at (88, 176) from the panel's corner.
QPoint panelCell(const QRect& panel, int rowY, int index) {
  return panel.topLeft() + QPoint(30 + 29 * index, rowY);
}

}  // namespace

// The order matters, since a step starts from what the ones before it left. Alt goes down in
// editZones and comes up in removeLine. The lines are Mail, Photos and Reminders after addLines;
// moveLine turns Photos into FaceTime and removeLine drops Reminders, so FaceTime and Mail are the
// pair that later steps expect. The panel opened by panelTrusted is still open in panelNotTrusted,
// and sortByCategory records the state that undoSort compares with.
void Tour::macSteps() {
  firstLaunch();
  accessPrompt();
  grantAccess();
  editZones();
  addLines();
  moveLine();
  removeLine();
  lineMenu();
  customColour();
  panelTrusted();
  panelNotTrusted();
  thickLineWithSpacers();
  sortByCategory();
  undoSort();
  verticalDock();
}

void Tour::firstLaunch() {
  begin("welcome");
  // A fresh user: the Dock seeds its default apps, Kestrelle has no settings and no access.
  d_->startDock();
  // Checked before Kestrelle starts, so that an empty Dock is reported here and not as a failure
  // of the app.
  expect(!d_->listDock().empty(), "the Dock lists no items");
  d_->startApp();
  // The lambda both stores the window's rectangle and tells whether there is one. welcome_ is a
  // member because the next two steps find the badge and the button by it.
  expect(Desktop::waitFor([&] { return bool(welcome_ = d_->windowGeometry(kWelcome)); }, 5s),
         "no welcome window");
  expect(settings().value("welcomeShown").toBool(), "welcomeShown was not written");
  expect(!trusted(), "Kestrelle is trusted before anyone granted access");
  settle();
  const QImage shot = d_->screenshot();
  // Colour checks and the saved file use the same screenshot, so what was checked is what the
  // picture shows.
  expect(near(shot.pixelColor(badge(*welcome_)), kAccent), "step 1's badge is not the accent");
  expect(d_->visibleTitles("kestrelle-line ").isEmpty(), "lines shown without access");
  save(shot, *welcome_,
       "The first launch. Kestrelle cannot see the Dock yet, so the welcome window asks for "
       "accessibility access first; the steps after it wait, dimmed.");
}

void Tour::accessPrompt() {
  begin("access-prompt");
  // "Open Settings": the filled accent button right of step 1's badge.
  const std::optional<QRect> button = accentArea(d_->screenshot(), *welcome_);
  expect(bool(button), "no Open Settings button in step 1");
  click(button->center());
  std::optional<QRect> prompt;
  std::optional<QRect> privacy;
  expect(Desktop::waitFor([&] { return bool(prompt = d_->windowGeometry(kPrompt)); }, 5s),
         "Open Settings showed no prompt");
  expect(Desktop::waitFor([&] { return bool(privacy = d_->windowGeometry(kPrivacy)); }, 5s),
         "Open Settings opened no privacy window");
  // The privacy settings beside the welcome window, so that the picture shows all three.
  const QPoint at(welcome_->left() - 12 - privacy->width(), welcome_->top() + 40);
  // The search takes a regular expression, so the title is anchored at both ends to match it
  // whole; %1 stands for the first window found. The target leaves 12 pixels between the privacy
  // window and the welcome window.
  d_->xdotool({"search", "--onlyvisible", "--name", '^' + kPrivacy + '$', "windowmove", "%1",
               QString::number(at.x()), QString::number(at.y())});
  // A window manager may carry out the move later than xdotool returns. Reading the rectangle
  // again on every try also leaves privacy at the new place, which the united picture area below
  // needs.
  expect(Desktop::waitFor(
             [&] {
               privacy = d_->windowGeometry(kPrivacy);
               return privacy && privacy->topLeft() == at;
             },
             3s),
         "the privacy window did not move");
  settle();
  save(d_->screenshot(), prompt->united(*privacy).united(*welcome_),
       "Open Settings: Kestrelle explains why it asks for accessibility access, and the "
       "simulated privacy settings open with Kestrelle's switch off.");
  // Keys sent without a window go to the one with the focus. Three windows are open here, so the
  // prompt is focused first, and --sync waits for that before Escape is sent.
  d_->xdotool(
      {"search", "--onlyvisible", "--name", '^' + kPrompt + '$', "windowfocus", "--sync", "%1"});
  d_->xdotool({"key", "Escape"});
  expect(Desktop::waitFor([&] { return !d_->windowGeometry(kPrompt); }, 3s),
         "Escape did not dismiss the prompt");
}

void Tour::grantAccess() {
  begin("access-granted");
  // Looked up anew because the previous step moved the window and kept its rectangle in a local
  // variable.
  std::optional<QRect> privacy = d_->windowGeometry(kPrivacy);
  expect(bool(privacy), "the privacy window went away");
  click(privacy->topLeft() + kPrivacySwitch);
  expect(Desktop::waitFor([&] { return trusted(); }, 3s), "the switch granted no access");
  // Takes a new screenshot on every try and looks for the badge where the welcome window stood
  // before the grant. The window's rectangle is read again further down, for the picture.
  expect(Desktop::waitFor(
             [&] { return near(d_->screenshot().pixelColor(badge(*welcome_)), kGreen); }, 3s),
         "the welcome window did not come back with step 1 done");
  expect(!accentArea(d_->screenshot(), *welcome_), "Open Settings is still shown");
  welcome_ = d_->windowGeometry(kWelcome);
  expect(bool(welcome_), "the welcome window went away");
  settle();
  save(d_->screenshot(), welcome_->united(*privacy),
       "Access granted with Kestrelle's switch in the simulated privacy settings. The welcome "
       "window comes to the front with step 1 done; adding a line is the step to do now.");

  // Done, by Return; the privacy window is closed as a user would close it.
  d_->xdotool(
      {"search", "--onlyvisible", "--name", '^' + kWelcome + '$', "windowfocus", "--sync", "%1"});
  // Return closes the window here, which needs the focus set just before: the last click went to
  // the privacy window.
  d_->xdotool({"key", "Return"});
  expect(Desktop::waitFor([&] { return !d_->windowGeometry(kWelcome); }, 3s),
         "Return did not close the welcome window");
  closeWindow(kPrivacy);
}

void Tour::editZones() {
  begin("edit-zones");
  findDock();
  // Taken before Alt goes down, as the reference for the pixel in Mail's gap.
  const QImage before = d_->screenshot();
  const qsizetype gapCount = qsizetype(gaps().size());
  // The floor keeps the next check meaningful: with no gaps at all, zero zones would match zero
  // gaps at once.
  expect(gapCount >= 10, QStringLiteral("only %1 gaps in the default Dock").arg(gapCount));
  // Presses Alt without releasing it. It stays down through addLines and moveLine until removeLine
  // sends the keyup, so those steps work on a Dock that is being edited.
  d_->xdotool({"keydown", "alt"});
  expect(Desktop::waitFor([&] { return zones() == gapCount; }, 2s),
         QStringLiteral("%1 zones for %2 gaps").arg(zones()).arg(gapCount));
  settle();
  const QImage shot = d_->screenshot();
  const QPoint dot = at(kMail);
  // Compares the same pixel with and without Alt, so the check does not depend on the dot's exact
  // colour or on the background's.
  expect(distance(shot.pixelColor(dot), before.pixelColor(dot)) > 60, "no dot in Mail's gap");
  save(shot, dockArea(),
       "Alt (the Option key) held alone: every gap of the Dock shows a dot where a line can "
       "go.");
}

void Tour::addLines() {
  begin("add-line");
  for (const QString& key : {kMail, kPhotos, kReminders}) click(at(key));
  expect(Desktop::waitFor(
             [&] {
               // The whole list is compared, so a missed click, a doubled line or one stored under
               // a neighbouring app fails here.
               return lines() == QStringList{kMail, kPhotos, kReminders};
             },
             3s),
         "lineAfter is " + lines().join(','));
  expect(Desktop::waitFor(
             [&] { return lineShown(kMail) && lineShown(kPhotos) && lineShown(kReminders); }, 2s),
         "a new line has no window");
  settle();
  const QImage shot = d_->screenshot();
  save(shot, dockArea(),
       "A click on a dot adds a line: here after Mail, Photos and Reminders, white and one "
       "point wide by default, drawn while Alt is still held.");
  // Measures the screenshot that was saved, not a later one.
  for (const QString& key : {kMail, kPhotos, kReminders})
    expect(brightest(shot, at(key)) > 130, "no white line after " + key);
}

void Tour::moveLine() {
  begin("move-line");
  const QPoint from = at(kPhotos);
  const QPoint to = at(kFaceTime);
  const QPoint mid((from.x() + to.x()) / 2 + 4, from.y());
  // Presses at the line, moves 8 pixels, then goes on to mid, with pauses so that the app can take
  // the moves one by one rather than as a single jump. With Photos' gap at x 600 and FaceTime's at
  // 500, mid is at 554. The button is still down when the command ends; the second xdotool call
  // below releases it.
  d_->xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
               "sleep", "0.05", "mousemove", QString::number(from.x() + 8),
               QString::number(from.y()), "sleep", "0.05", "mousemove", QString::number(mid.x()),
               QString::number(mid.y())});
  std::optional<QRect> line;
  // The line is still looked up under Photos: its key does not change until the drop. Two pixels
  // of tolerance allow for rounding of the line's centre.
  expect(Desktop::waitFor(
             [&] {
               line = lineWindow(kPhotos);
               return line && std::abs(line->center().x() - mid.x()) <= 2;
             },
             2s),
         "the line does not follow the pointer");
  settle();
  save(d_->screenshot(), dockArea(),
       "Dragging a line to another gap: the line after Photos follows the pointer on its way "
       "to the gap after FaceTime.");
  // The pause before mouseup gives the app time to handle the last move, so that the drop counts
  // for the gap at to and not for an earlier place.
  d_->xdotool({"sleep", "0.05", "mousemove", QString::number(to.x()), QString::number(to.y()),
               "sleep", "0.1", "mouseup", "1"});
  expect(Desktop::waitFor(
             [&] {
               // The moved line takes the key of its new neighbour. The list is in the
               // alphabetical order of the paths, so FaceTime stands first and not in the place
               // Photos had.
               return lines() == QStringList{kFaceTime, kMail, kReminders};
             },
             3s),
         "lineAfter is " + lines().join(','));
  // Both halves are needed: a window under the new key, and none left behind under the old one.
  expect(Desktop::waitFor([&] { return lineShown(kFaceTime) && !lineShown(kPhotos); }, 2s),
         "the moved line's window did not follow its key");
}

void Tour::removeLine() {
  begin("remove-line");
  const QPoint from = at(kReminders);
  const std::optional<QRect> line = lineWindow(kReminders);
  expect(bool(line), "no line after Reminders");
  const QImage before = d_->screenshot();
  // The line's brightness at rest and the Dock's lightness are the two bounds for the dimmed line.
  // With 240 for the line and 60 for the Dock, a value from 65 to 209 passes: clearly fainter than
  // before, yet still brighter than the bare Dock.
  const int full = brightest(before, from);
  // The Dock's own background, left of its first icon.
  const int dock = before.pixelColor(dock_->left() + 4, from.y()).lightness();
  const QPoint off(from.x(), dock_->top() - 70);
  // Goes straight up in two moves, so the place along the Dock stays that of Reminders and the
  // brightness can be measured at from throughout. The end, 70 pixels above the Dock, is well past
  // the 30 points at which the line dims. The button stays down.
  d_->xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
               "sleep", "0.05", "mousemove", QString::number(from.x()),
               QString::number(from.y() - 30), "sleep", "0.05", "mousemove",
               QString::number(off.x()), QString::number(off.y())});
  // The line stays in the Dock, at the pointer's place along it, and fades.
  QImage shot;
  int dimmed = 0;
  // shot and dimmed are set inside the wait, so the later check and the saved picture use the very
  // screenshot that passed.
  expect(
      Desktop::waitFor(
          [&] {
            shot = d_->screenshot();
            dimmed = brightest(shot, from);
            return dimmed < full - 30;
          },
          2s),
      QStringLiteral("the line is not dimmed off the Dock (%1, %2 before)").arg(dimmed).arg(full));
  expect(dimmed > dock + 4, QStringLiteral("the line is gone before the release (%1, the Dock %2)")
                                .arg(dimmed)
                                .arg(dock));
  // Has to come before mouseup: it shows that dragging off the Dock alone leaves the stored line
  // in place.
  expect(lines().contains(kReminders), "the line was removed before the release");
  save(shot, dockArea(),
       "Dragging a line more than 30 points off the Dock dims it: the line after Reminders, "
       "with the pointer far above the Dock. Releasing it there removes the line.");
  d_->xdotool({"mouseup", "1"});
  expect(Desktop::waitFor(
             [&] {
               return lines() == QStringList{kFaceTime, kMail};
             },
             3s),
         "lineAfter is " + lines().join(','));
  expect(Desktop::waitFor([&] { return !lineShown(kReminders); }, 2s),
         "the removed line's window stays");
  // Ends the hold begun in editZones. The steps from here on work without Alt, and zones left
  // standing could take their clicks.
  d_->xdotool({"keyup", "alt"});
  expect(Desktop::waitFor([&] { return zones() == 0; }, 2s), "zones stay without Alt");
}

void Tour::lineMenu() {
  begin("line-menu");
  const std::optional<QRect> line =
      chooseRedInLineMenu(kMail, "no line after Mail",
                          "A right-click on a line opens its menu: Remove Line and the swatches "
                          "for this line alone. The pointer rests on Red, and the tooltip names "
                          "it.");
  // Red was chosen for one line, so the key of the global colour must still be absent; a colour
  // stored there would apply to more than Mail's line.
  expect(!settings().contains("lineColor"), "the line's colour went to the global colour");
  // The rectangle from before the choice still serves, since a new colour does not move the line.
  expect(Desktop::waitFor([&] { return showsHue(d_->screenshot(), line->center(), kRed); }, 2s),
         "the line after Mail is not drawn red");
}

void Tour::customColour() {
  begin("custom-colour");
  const std::optional<QRect> line = lineWindow(kMail);
  expect(bool(line), "no line after Mail");
  const std::optional<QRect> menu = openMenu(*line, kMail);
  click(menuCell(*menu, kMenuColourRowY, 8));  // "Other color…"
  std::optional<QRect> dialog;
  expect(Desktop::waitFor([&] { return bool(dialog = d_->windowGeometry("Colors")); }, 3s),
         "Other color… opened no colour dialog");
  // Just above the Dock and left of the line, so the picture shows both.
  const QPoint place(line->left() - dialog->width() + 60, dock_->top() - dialog->height() - 20);
  // The dialog's right end reaches 60 pixels past the line's left edge: with the line at x 700 and
  // a dialog 500 wide, it goes to x 260. It ends 20 pixels above the Dock, so it does not cover
  // the line.
  d_->xdotool({"search", "--onlyvisible", "--name", "^Colors$", "windowmove", "%1",
               QString::number(place.x()), QString::number(place.y())});
  // The click on the HTML field is reckoned from the dialog's corner, so the rectangle has to be
  // the one after the move.
  expect(Desktop::waitFor(
             [&] {
               dialog = d_->windowGeometry("Colors");
               return dialog && dialog->topLeft() == place;
             },
             2s),
         "the colour dialog did not move");
  // The HTML field: select what it holds and type a colour of one's own.
  click(dialog->topLeft() + kHtmlField);
  // Ctrl+A selects the old text so that typing replaces it. Seven characters are typed, without
  // the last two digits, and no Return follows: the colour has to apply while the dialog is open.
  d_->xdotool({"key", "ctrl+a", "type", "--delay", "20", kCustomHex.left(7)});
  expect(Desktop::waitFor([&] { return lineStyle(kMail).value("color") == kCustomHex; }, 2s),
         "the typed colour is not the line's: " + lineStyle(kMail).value("color").toString());
  QImage shot;
  expect(Desktop::waitFor(
             [&] {
               shot = d_->screenshot();
               return showsHue(shot, line->center(), QColor(0x5E, 0x5C, 0xE6));
             },
             2s),
         "the line does not show the typed colour");
  save(shot, dialog->united(line->adjusted(-40, 0, 80, 0)),
       "Other color… opens the colour dialog for the line after Mail; a colour typed there "
       "(#5E5CE6) is the line's at once.");
  d_->xdotool({"key", "Escape"});
  expect(Desktop::waitFor([&] { return !d_->windowGeometry("Colors"); }, 2s),
         "Escape did not close the colour dialog");
  // Escape is the usual way to cancel a dialog, so this makes sure that the colour applied during
  // typing is not taken back.
  expect(lineStyle(kMail).value("color") == kCustomHex, "closing the dialog lost the colour");
}

void Tour::panelTrusted() {
  begin("panel-trusted");
  item_ = d_->windowGeometry("kestrelle-status");
  expect(bool(item_), "no status item");
  const std::optional<QRect> panel = openPanel();
  // The height with access is the yardstick of the next step: the panel must differ from it once
  // access is revoked and return to it when access is granted. The panel is left open for that.
  trustedHeight_ = panel->height();
  settle();
  save(d_->screenshot(), panel->united(*item_),
       "The status item's settings panel: the line count, a live preview, the global colour, "
       "thickness and height, sorting the Dock, Open at Login and Remove All Lines.");
}

void Tour::panelNotTrusted() {
  begin("panel-not-trusted");
  d_->dockCommand({"--privacy", "revoke", kApp});
  std::optional<QRect> panel;
  expect(Desktop::waitFor(
             [&] {
               panel = d_->windowGeometry("kestrelle-panel");
               return panel && panel->height() != trustedHeight_;
             },
             3s),
         "the panel did not change when access was revoked");
  // Waited for separately, because the lines are windows of their own and need not vanish at the
  // moment the panel changes.
  expect(Desktop::waitFor([&] { return d_->visibleTitles("kestrelle-line ").isEmpty(); }, 2s),
         "lines stay without access");
  settle();
  save(d_->screenshot(), panel->united(*item_),
       "The same panel once access is revoked: sorting gives way to a button that opens the "
       "privacy settings, and no line is drawn.");
  // Gives access back for the later steps, which need the lines drawn and the Dock sortable.
  d_->dockCommand({"--privacy", "grant", kApp});
  expect(Desktop::waitFor(
             [&] {
               panel = d_->windowGeometry("kestrelle-panel");
               return panel && panel->height() == trustedHeight_;
             },
             3s),
         "the panel did not come back when access was granted");
  expect(Desktop::waitFor([&] { return lineShown(kMail) && lineShown(kFaceTime); }, 2s),
         "the lines did not come back with access");
  closePanel();
}

void Tour::thickLineWithSpacers() {
  begin("thick-line-spacers");
  // Smaller icons, as chosen in the system's Dock settings, and the Dock restarted.
  QVariantMap dock = d_->env().readDomainFile("com.apple.dock").toMap();
  // One key is changed in the map just read, because writeDomainFile replaces the whole file;
  // writing a map with this key alone would lose the Dock's list of apps.
  dock["tilesize"] = qlonglong(36);
  d_->env().writeDomainFile("com.apple.dock", dock);
  restartDock();
  expect(Desktop::waitFor(
             [&] {
               const std::optional<Desktop::Item> mail = d_->item(kMail);
               return mail && std::abs(mail->frame.width() - 36) < 0.5;
             },
             3s),
         "the Dock did not take the smaller tiles");
  // 6 points for every line, from the panel.
  std::optional<QRect> panel = openPanel();
  // Cell 2, the third swatch of the row, is the one for 6 points.
  click(panelCell(*panel, kPanelThicknessRowY, 2));
  expect(Desktop::waitFor([&] { return settings().value("lineThickness") == 6.0; }, 2s),
         "6 pt was not stored as the global thickness");
  expect(Desktop::waitFor(
             [&] {
               // Two lines, two spacers, in the paths' alphabetical order like the lines
               // themselves. This is what Kestrelle has recorded; whether the Dock really shows
               // them is checked next.
               const QVariantList managed = settings().value("managedSpacers").toList();
               return managed == QVariantList{kFaceTime, kMail};
             },
             5s),
         "managedSpacers is not FaceTime and Mail");
  std::vector<Desktop::Item> items;
  // Waits longer than the other checks, as the Dock has to restart before it lists the new tiles.
  // items keeps the list that passed, from which the spacer after Mail is taken.
  expect(Desktop::waitFor(
             [&] {
               items = d_->listDock();
               return spacerAfter(items, kMail) && spacerAfter(items, kFaceTime);
             },
             8s),
         "the Dock shows no spacer after Mail and FaceTime");
  const Desktop::Item spacer = *spacerAfter(items, kMail);
  std::optional<QRect> line;
  expect(Desktop::waitFor(
             [&] {
               line = lineWindow(kMail);
               return line &&
                      std::abs(line->x() + line->width() / 2.0 - spacer.frame.center().x()) <= 1;
             },
             3s),
         "the line after Mail is not centred in its spacer");
  closePanel();
  // The Dock has restarted with smaller tiles and two more of them, so its window is looked up
  // again before the picture area is taken from it.
  findDock();
  settle();
  const QImage shot = d_->screenshot();
  const std::optional<QRect> white = lineWindow(kFaceTime);
  // Measures the pixels on the screen rather than the window's size; 5 to 7 pass.
  expect(white && std::abs(brightRun(shot, white->center()) - 6) <= 1,
         "the line after FaceTime is not drawn 6 pixels wide");
  save(shot, dockArea(),
       "6-point lines at a small tile size need room: Kestrelle puts a spacer tile after Mail "
       "and after FaceTime in the Dock's own list, restarts the Dock, and centres each line in "
       "its spacer.");
}

void Tour::sortByCategory() {
  begin("sort");
  // Both lists are members because undoSort compares with them. They must be read before the
  // click, as must the pid below.
  before_ = dockApps();
  linesBefore_ = lines();
  const qint64 pid = d_->dockPid();
  std::optional<QRect> panel = openPanel();
  click(panel->topLeft() + kPanelSort);
  expect(Desktop::waitFor([&] { return dockApps() != before_; }, 3s),
         "sorting left the Dock's list as it was");
  // A changed pid proves the restart. The bound of 1 keeps values such as 0 or -1 from passing as
  // a new Dock while none is running.
  expect(Desktop::waitFor([&] { return d_->dockPid() != pid && d_->dockPid() > 1; }, 5s),
         "the Dock did not restart after sorting");
  expect(settings().contains("sortUndo"), "no sortUndo after sorting");
  // A new process may exist before it lists its items, so the list is waited for separately.
  expect(Desktop::waitFor([&] { return !d_->listDock().empty(); }, 5s), "the Dock is gone");
  // A line after each group but the last, every one of them drawn.
  const QStringList sorted = lines();
  // There is a line after each group but the last, so three lines mean at least four groups. The
  // second condition rules out the old lines simply having stayed.
  expect(sorted.size() >= 3 && sorted != linesBefore_,
         "sorting drew no lines between the groups: " + sorted.join(','));
  // Compared as sets, so a missing line and a leftover one both fail, whatever order the windows
  // are found in.
  expect(Desktop::waitFor([&] { return shownLines() == QSet(sorted.begin(), sorted.end()); }, 3s),
         "the groups' lines are not all drawn");
  // The panel's rectangle is read again for the picture, since its contents changed when Undo
  // appeared.
  panel = d_->windowGeometry("kestrelle-panel");
  expect(bool(panel), "the panel closed while sorting");
  findDock();
  settle();
  saveTwo(d_->screenshot(), *panel, dockArea(),
          "Sort Dock by Category groups the apps by kind (" + dockApps().join(", ") +
              "), draws a line between the groups, restarts the Dock, and offers Undo.");
}

void Tour::undoSort() {
  begin("undo");
  std::optional<QRect> panel = openPanel();
  const qint64 pid = d_->dockPid();
  click(panel->topLeft() + kPanelUndo);
  // Compares the full list, so the apps must be back in their old order, not merely all present.
  expect(Desktop::waitFor([&] { return dockApps() == before_; }, 3s),
         "Undo did not restore the Dock's list: " + dockApps().join(','));
  expect(Desktop::waitFor([&] { return d_->dockPid() != pid && d_->dockPid() > 1; }, 5s),
         "the Dock did not restart after Undo");
  expect(Desktop::waitFor([&] { return !d_->listDock().empty(); }, 5s), "the Dock is gone");
  // Read once, without a wait: the stored lines have to be back by the time the restarted Dock
  // lists its items.
  expect(lines() == linesBefore_, "Undo did not restore the lines: " + lines().join(','));
  // Keys alone would not show a lost style, so the colour typed in customColour is looked for as
  // well.
  expect(lineStyle(kMail).value("color") == kCustomHex, "Undo lost the line's own colour");
  expect(Desktop::waitFor(
             [&] {
               return shownLines() == QSet<QString>{kMail, kFaceTime};
             },
             3s),
         "the lines did not come back after Undo");
  panel = d_->windowGeometry("kestrelle-panel");
  expect(bool(panel), "the panel closed on Undo");
  findDock();
  settle();
  saveTwo(d_->screenshot(), *panel, dockArea(),
          "Undo puts the Dock's apps, the lines and their styles back as they were before "
          "sorting, and the Undo button goes.");
  closePanel();
}

void Tour::verticalDock() {
  begin("vertical-dock");
  QVariantMap dock = d_->env().readDomainFile("com.apple.dock").toMap();
  dock["orientation"] = "left";
  d_->env().writeDomainFile("com.apple.dock", dock);
  restartDock();
  std::optional<Desktop::Item> mail;
  expect(Desktop::waitFor(
             [&] {
               mail = d_->item(kMail);
               // On the left edge a tile's frame starts at x 0 and is wider than it is tall; the
               // height below 60 fits the 36-point tiles set earlier. Testing the shape as well as
               // the place keeps the old horizontal layout from passing.
               return mail && mail->frame.left() == 0 && mail->frame.height() < 60 &&
                      mail->frame.width() > mail->frame.height();
             },
             5s),
         "the Dock is not on the left");
  std::optional<QRect> line;
  expect(Desktop::waitFor(
             [&] {
               line = lineWindow(kMail);
               // Across a vertical Dock a line is wider than tall, and "after Mail" means below
               // it. The line may begin up to 2 pixels above the bottom of Mail's frame.
               return line && line->width() > line->height() && line->left() < 60 &&
                      line->top() > mail->frame.bottom() - 2;
             },
             3s),
         "the line after Mail does not lie across the vertical Dock below Mail");
  const std::vector<Desktop::Item> items = d_->listDock();
  // The spacers were put in while the Dock was horizontal; they must survive the change of side
  // and the restart.
  expect(spacerAfter(items, kMail) && spacerAfter(items, kFaceTime),
         "the spacers after Mail and FaceTime are gone");
  findDock();
  expect(dock_->left() == 0 && dock_->height() > dock_->width(),
         "the Dock window is not a column at the left edge");
  settle();
  // Takes in 40 pixels of desktop to the right, so that the Dock's edge shows in the picture.
  save(d_->screenshot(), dock_->adjusted(0, 0, 40, 0),
       "The Dock on the left (orientation \"left\" in the Dock's domain and a Dock restart): "
       "the lines lie across it, still after Mail and FaceTime, each in its spacer.");
}

}  // namespace tour

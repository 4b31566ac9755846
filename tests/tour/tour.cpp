// A guided tour of Kestrelle: the real kestrelle-dock and kestrelle on a private X display with a
// compositor, driven with xdotool through everything a user meets, then kestrelle on the real
// Plank on a display and session bus of its own; one cropped picture and one caption per step.
// Every step checks that the desktop shows what its picture claims (through the preference files,
// the window list, the Dock's own item list and pixels) and the tour stops with the step's name at
// the first one that does not, so it doubles as a smoke test.
//
//   kestrelle-tour OUTDIR      writes NN-name.png and NN-name.txt into OUTDIR
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

#include "desktop.h"
#include "dock/dock_reader.h"
#include "overlay/geometry.h"
#include "panel/welcome_rules.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "platform/plank/plank_ax_client.h"
#include "platform/plank/plank_settings.h"

using namespace std::chrono_literals;

namespace {

const QString kApp = "org.kestrelle.Kestrelle";
const QString kMail = "/Applications/Mail.app";
const QString kPhotos = "/Applications/Photos.app";
const QString kFaceTime = "/Applications/FaceTime.app";
const QString kReminders = "/Applications/Reminders.app";
const QString kWelcome = "Kestrelle";
const QString kPrivacy = "Privacy & Security — Accessibility";
const QString kPrompt = "Accessibility Access";

const QColor kAccent(48, 140, 198);  // the light palette's highlight: a step to do
const QColor kGreen(52, 199, 89);    // a step done
const QString kRedHex = "#FF3B30FF";
const QColor kRed(0xFF, 0x3B, 0x30);
const QString kCustomHex = "#5E5CE6FF";  // not among the presets
const QList<PlankDesktop::App> kPlankApps = {{"files", "user-home"},
                                             {"mail", "mail-read"},
                                             {"web", "web-browser"},
                                             {"terminal", "utilities-terminal"},
                                             {"editor", "accessories-text-editor"},
                                             {"photos", "camera-photo"}};

// Where things stand inside kestrelle's and the simulated Dock's windows, from their top-left
// corners; the end-to-end tests rely on the same offsets.
const QPoint kPrivacySwitch(17, 41);  // Kestrelle's switch, the first of the privacy window
constexpr int kMenuColourRowY = 41;   // the line menu's colour swatches
QPoint menuCell(const QRect& menu, int rowY, int index) {
  return menu.topLeft() + QPoint(27 + 29 * index, rowY);
}
constexpr int kPanelThicknessRowY = 176;  // the settings panel's second swatch row
QPoint panelCell(const QRect& panel, int rowY, int index) {
  return panel.topLeft() + QPoint(30 + 29 * index, rowY);
}
const QPoint kPanelSort(60, 255);
const QPoint kPanelUndo(215, 255);

struct Failure {
  QString what;
};

[[noreturn]] void fail(const QString& what) {
  throw Failure{what};
}
void expect(bool ok, const QString& what) {
  if (!ok) fail(what);
}

int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}
bool near(QColor a, QColor b, int tolerance = 24) {
  return distance(a, b) < tolerance;
}

class Tour {
 public:
  explicit Tour(const QString& outDir)
      : out_(outDir), own_(std::make_unique<Desktop>(/*compositor=*/true)), d_(own_.get()) {}

  // The name of the step under way, for the message when it fails.
  QString current() const { return step_; }
  bool ok() const { return d_->ok(); }

  void run() {
    // Plank's steps alone (KESTRELLE_TOUR_STEPS=plank), for pictures at another scale.
    if (qEnvironmentVariable("KESTRELLE_TOUR_STEPS") == QLatin1String("plank")) {
      plankSteps();
      return;
    }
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
    plankSteps();
  }

  void plankSteps() {
    plankLines();
    plankEditZones();
    plankLineMenu();
    plankSort();
  }

 private:
  // ---- steps ------------------------------------------------------------------------------

  void firstLaunch() {
    begin("welcome");
    // A fresh user: the Dock seeds its default apps, Kestrelle has no settings and no access.
    d_->startDock();
    expect(!d_->listDock().empty(), "the Dock lists no items");
    d_->startApp();
    expect(Desktop::waitFor([&] { return bool(welcome_ = d_->windowGeometry(kWelcome)); }, 5s),
           "no welcome window");
    expect(settings().value("welcomeShown").toBool(), "welcomeShown was not written");
    expect(!trusted(), "Kestrelle is trusted before anyone granted access");
    settle();
    const QImage shot = d_->screenshot();
    expect(near(shot.pixelColor(badge(*welcome_)), kAccent), "step 1's badge is not the accent");
    expect(d_->visibleTitles("kestrelle-line ").isEmpty(), "lines shown without access");
    save(shot, *welcome_,
         "The first launch. Kestrelle cannot see the Dock yet, so the welcome window asks for "
         "accessibility access first; the steps after it wait, dimmed.");
  }

  void accessPrompt() {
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
    d_->xdotool({"search", "--onlyvisible", "--name", '^' + kPrivacy + '$', "windowmove", "%1",
                 QString::number(at.x()), QString::number(at.y())});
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
    d_->xdotool(
        {"search", "--onlyvisible", "--name", '^' + kPrompt + '$', "windowfocus", "--sync", "%1"});
    d_->xdotool({"key", "Escape"});
    expect(Desktop::waitFor([&] { return !d_->windowGeometry(kPrompt); }, 3s),
           "Escape did not dismiss the prompt");
  }

  void grantAccess() {
    begin("access-granted");
    std::optional<QRect> privacy = d_->windowGeometry(kPrivacy);
    expect(bool(privacy), "the privacy window went away");
    click(privacy->topLeft() + kPrivacySwitch);
    expect(Desktop::waitFor([&] { return trusted(); }, 3s), "the switch granted no access");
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
    d_->xdotool({"key", "Return"});
    expect(Desktop::waitFor([&] { return !d_->windowGeometry(kWelcome); }, 3s),
           "Return did not close the welcome window");
    closeWindow(kPrivacy);
  }

  void editZones() {
    begin("edit-zones");
    findDock();
    const QImage before = d_->screenshot();
    const qsizetype gapCount = qsizetype(gaps().size());
    expect(gapCount >= 10, QStringLiteral("only %1 gaps in the default Dock").arg(gapCount));
    d_->xdotool({"keydown", "alt"});
    expect(Desktop::waitFor([&] { return zones() == gapCount; }, 2s),
           QStringLiteral("%1 zones for %2 gaps").arg(zones()).arg(gapCount));
    settle();
    const QImage shot = d_->screenshot();
    const QPoint dot = at(kMail);
    expect(distance(shot.pixelColor(dot), before.pixelColor(dot)) > 60, "no dot in Mail's gap");
    save(shot, dockArea(),
         "Alt (the Option key) held alone: every gap of the Dock shows a dot where a line can "
         "go.");
  }

  void addLines() {
    begin("add-line");
    for (const QString& key : {kMail, kPhotos, kReminders}) click(at(key));
    expect(Desktop::waitFor(
               [&] {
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
    for (const QString& key : {kMail, kPhotos, kReminders})
      expect(brightest(shot, at(key)) > 130, "no white line after " + key);
  }

  void moveLine() {
    begin("move-line");
    const QPoint from = at(kPhotos);
    const QPoint to = at(kFaceTime);
    const QPoint mid((from.x() + to.x()) / 2 + 4, from.y());
    d_->xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                 "1", "sleep", "0.05", "mousemove", QString::number(from.x() + 8),
                 QString::number(from.y()), "sleep", "0.05", "mousemove", QString::number(mid.x()),
                 QString::number(mid.y())});
    std::optional<QRect> line;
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
    d_->xdotool({"sleep", "0.05", "mousemove", QString::number(to.x()), QString::number(to.y()),
                 "sleep", "0.1", "mouseup", "1"});
    expect(Desktop::waitFor(
               [&] {
                 return lines() == QStringList{kFaceTime, kMail, kReminders};
               },
               3s),
           "lineAfter is " + lines().join(','));
    expect(Desktop::waitFor([&] { return lineShown(kFaceTime) && !lineShown(kPhotos); }, 2s),
           "the moved line's window did not follow its key");
  }

  void removeLine() {
    begin("remove-line");
    const QPoint from = at(kReminders);
    const std::optional<QRect> line = lineWindow(kReminders);
    expect(bool(line), "no line after Reminders");
    const QImage before = d_->screenshot();
    const int full = brightest(before, from);
    // The Dock's own background, left of its first icon.
    const int dock = before.pixelColor(dock_->left() + 4, from.y()).lightness();
    const QPoint off(from.x(), dock_->top() - 70);
    d_->xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                 "1", "sleep", "0.05", "mousemove", QString::number(from.x()),
                 QString::number(from.y() - 30), "sleep", "0.05", "mousemove",
                 QString::number(off.x()), QString::number(off.y())});
    // The line stays in the Dock, at the pointer's place along it, and fades.
    QImage shot;
    int dimmed = 0;
    expect(Desktop::waitFor(
               [&] {
                 shot = d_->screenshot();
                 dimmed = brightest(shot, from);
                 return dimmed < full - 30;
               },
               2s),
           QStringLiteral("the line is not dimmed off the Dock (%1, %2 before)")
               .arg(dimmed)
               .arg(full));
    expect(dimmed > dock + 4,
           QStringLiteral("the line is gone before the release (%1, the Dock %2)")
               .arg(dimmed)
               .arg(dock));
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
    d_->xdotool({"keyup", "alt"});
    expect(Desktop::waitFor([&] { return zones() == 0; }, 2s), "zones stay without Alt");
  }

  void lineMenu() {
    begin("line-menu");
    const std::optional<QRect> line =
        chooseRedInLineMenu(kMail, "no line after Mail",
                            "A right-click on a line opens its menu: Remove Line and the swatches "
                            "for this line alone. The pointer rests on Red, and the tooltip names "
                            "it.");
    expect(!settings().contains("lineColor"), "the line's colour went to the global colour");
    expect(Desktop::waitFor([&] { return showsHue(d_->screenshot(), line->center(), kRed); }, 2s),
           "the line after Mail is not drawn red");
  }

  // Opens the menu of the line after `key`, rests the pointer on Red until its tooltip shows and
  // saves that picture, then chooses Red: stored as that line's colour, and the menu closes.
  std::optional<QRect> chooseRedInLineMenu(const QString& key, const char* noLine,
                                           const QString& caption) {
    const std::optional<QRect> line = lineWindow(key);
    expect(bool(line), noLine);
    const std::optional<QRect> menu = openMenu(*line, key);
    const QPoint red = menu->topLeft() + menuCell(QRect(), kMenuColourRowY, 1) * scale_;
    const QPoint hover = red + QPoint(0, 1);
    d_->xdotool({"mousemove", QString::number(hover.x()), QString::number(hover.y())});
    std::optional<QRect> tip;
    expect(Desktop::waitFor([&] { return bool(tip = tooltip(hover)); }, 3s),
           "hovering the Red swatch shows no tooltip");
    settle();
    save(d_->screenshot(), menu->united(*tip).united(*line), caption);
    click(red);
    expect(Desktop::waitFor([&] { return lineStyle(key).value("color") == kRedHex; }, 2s),
           "Red was not stored as the line's colour");
    expect(Desktop::waitFor([&] { return !d_->windowGeometry("kestrelle-menu " + key); }, 2s),
           "the menu stays open after a choice");
    return line;
  }

  void customColour() {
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
    d_->xdotool({"search", "--onlyvisible", "--name", "^Colors$", "windowmove", "%1",
                 QString::number(place.x()), QString::number(place.y())});
    expect(Desktop::waitFor(
               [&] {
                 dialog = d_->windowGeometry("Colors");
                 return dialog && dialog->topLeft() == place;
               },
               2s),
           "the colour dialog did not move");
    // The HTML field: select what it holds and type a colour of one's own.
    click(dialog->topLeft() + kHtmlField);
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
    expect(lineStyle(kMail).value("color") == kCustomHex, "closing the dialog lost the colour");
  }

  void panelTrusted() {
    begin("panel-trusted");
    item_ = d_->windowGeometry("kestrelle-status");
    expect(bool(item_), "no status item");
    const std::optional<QRect> panel = openPanel();
    trustedHeight_ = panel->height();
    settle();
    save(d_->screenshot(), panel->united(*item_),
         "The status item's settings panel: the line count, a live preview, the global colour, "
         "thickness and height, sorting the Dock, Open at Login and Remove All Lines.");
  }

  void panelNotTrusted() {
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
    expect(Desktop::waitFor([&] { return d_->visibleTitles("kestrelle-line ").isEmpty(); }, 2s),
           "lines stay without access");
    settle();
    save(d_->screenshot(), panel->united(*item_),
         "The same panel once access is revoked: sorting gives way to a button that opens the "
         "privacy settings, and no line is drawn.");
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

  void thickLineWithSpacers() {
    begin("thick-line-spacers");
    // Smaller icons, as chosen in the system's Dock settings, and the Dock restarted.
    QVariantMap dock = d_->env().readDomainFile("com.apple.dock").toMap();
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
    click(panelCell(*panel, kPanelThicknessRowY, 2));
    expect(Desktop::waitFor([&] { return settings().value("lineThickness") == 6.0; }, 2s),
           "6 pt was not stored as the global thickness");
    expect(Desktop::waitFor(
               [&] {
                 const QVariantList managed = settings().value("managedSpacers").toList();
                 return managed == QVariantList{kFaceTime, kMail};
               },
               5s),
           "managedSpacers is not FaceTime and Mail");
    std::vector<Desktop::Item> items;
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
    findDock();
    settle();
    const QImage shot = d_->screenshot();
    const std::optional<QRect> white = lineWindow(kFaceTime);
    expect(white && std::abs(brightRun(shot, white->center()) - 6) <= 1,
           "the line after FaceTime is not drawn 6 pixels wide");
    save(shot, dockArea(),
         "6-point lines at a small tile size need room: Kestrelle puts a spacer tile after Mail "
         "and after FaceTime in the Dock's own list, restarts the Dock, and centres each line in "
         "its spacer.");
  }

  void sortByCategory() {
    begin("sort");
    before_ = dockApps();
    linesBefore_ = lines();
    const qint64 pid = d_->dockPid();
    std::optional<QRect> panel = openPanel();
    click(panel->topLeft() + kPanelSort);
    expect(Desktop::waitFor([&] { return dockApps() != before_; }, 3s),
           "sorting left the Dock's list as it was");
    expect(Desktop::waitFor([&] { return d_->dockPid() != pid && d_->dockPid() > 1; }, 5s),
           "the Dock did not restart after sorting");
    expect(settings().contains("sortUndo"), "no sortUndo after sorting");
    expect(Desktop::waitFor([&] { return !d_->listDock().empty(); }, 5s), "the Dock is gone");
    // A line after each group but the last, every one of them drawn.
    const QStringList sorted = lines();
    expect(sorted.size() >= 3 && sorted != linesBefore_,
           "sorting drew no lines between the groups: " + sorted.join(','));
    expect(Desktop::waitFor([&] { return shownLines() == QSet(sorted.begin(), sorted.end()); }, 3s),
           "the groups' lines are not all drawn");
    panel = d_->windowGeometry("kestrelle-panel");
    expect(bool(panel), "the panel closed while sorting");
    findDock();
    settle();
    saveTwo(d_->screenshot(), *panel, dockArea(),
            "Sort Dock by Category groups the apps by kind (" + dockApps().join(", ") +
                "), draws a line between the groups, restarts the Dock, and offers Undo.");
  }

  void undoSort() {
    begin("undo");
    std::optional<QRect> panel = openPanel();
    const qint64 pid = d_->dockPid();
    click(panel->topLeft() + kPanelUndo);
    expect(Desktop::waitFor([&] { return dockApps() == before_; }, 3s),
           "Undo did not restore the Dock's list: " + dockApps().join(','));
    expect(Desktop::waitFor([&] { return d_->dockPid() != pid && d_->dockPid() > 1; }, 5s),
           "the Dock did not restart after Undo");
    expect(Desktop::waitFor([&] { return !d_->listDock().empty(); }, 5s), "the Dock is gone");
    expect(lines() == linesBefore_, "Undo did not restore the lines: " + lines().join(','));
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

  void verticalDock() {
    begin("vertical-dock");
    QVariantMap dock = d_->env().readDomainFile("com.apple.dock").toMap();
    dock["orientation"] = "left";
    d_->env().writeDomainFile("com.apple.dock", dock);
    restartDock();
    std::optional<Desktop::Item> mail;
    expect(Desktop::waitFor(
               [&] {
                 mail = d_->item(kMail);
                 return mail && mail->frame.left() == 0 && mail->frame.height() < 60 &&
                        mail->frame.width() > mail->frame.height();
               },
               5s),
           "the Dock is not on the left");
    std::optional<QRect> line;
    expect(Desktop::waitFor(
               [&] {
                 line = lineWindow(kMail);
                 return line && line->width() > line->height() && line->left() < 60 &&
                        line->top() > mail->frame.bottom() - 2;
               },
               3s),
           "the line after Mail does not lie across the vertical Dock below Mail");
    const std::vector<Desktop::Item> items = d_->listDock();
    expect(spacerAfter(items, kMail) && spacerAfter(items, kFaceTime),
           "the spacers after Mail and FaceTime are gone");
    findDock();
    expect(dock_->left() == 0 && dock_->height() > dock_->width(),
           "the Dock window is not a column at the left edge");
    settle();
    save(d_->screenshot(), dock_->adjusted(0, 0, 40, 0),
         "The Dock on the left (orientation \"left\" in the Dock's domain and a Dock restart): "
         "the lines lie across it, still after Mail and FaceTime, each in its spacer.");
  }

  // ---- Plank, the Linux dock ----------------------------------------------------------------

  void plankLines() {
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

  void plankEditZones() {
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

  void plankLineMenu() {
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
  void plankSort() {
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
    expect(
        Desktop::waitFor([&] { return bool(item_ = d_->windowGeometry("kestrelle-status")); }, 3s),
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
  QStringList plankOrder() const {
    QStringList keys;
    for (const kestrelle::DockItem& item : items()) keys.append(item.key);
    return keys;
  }
  static QString names(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) out.append(QFileInfo(key).baseName());
    return out.join(", ");
  }

  // ---- helpers ----------------------------------------------------------------------------

  void begin(const QString& name) {
    ++number_;
    step_ = QStringLiteral("%1-%2").arg(number_, 2, 10, QChar('0')).arg(name);
    std::fprintf(stderr, "tour: %s\n", qPrintable(step_));
  }

  void findDock() {
    expect(Desktop::waitFor([&] { return bool(dock_ = d_->windowGeometry("Dock")); }, 3s),
           "no Dock window");
  }

  // Lets animations and the compositor's fades come to rest before a picture.
  static void settle() { QThread::msleep(350); }

  QRect screen() const { return QRect(0, 0, 1440, 900); }

  // The picture of one region and its caption, beside each other in the output folder.
  void save(const QImage& shot, const QRect& region, const QString& caption) {
    const QRect area = region.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen();
    writeOut(shot.copy(area), caption);
  }

  // Two regions of the same moment, one above the other: a window far from the Dock and the Dock.
  void saveTwo(const QImage& shot, const QRect& upper, const QRect& lower, const QString& caption) {
    const QImage a = shot.copy(upper.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen());
    const QImage b = shot.copy(lower.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen());
    QImage both(std::max(a.width(), b.width()), a.height() + b.height(), QImage::Format_RGB32);
    both.fill(shot.pixel(1, screen().height() / 2));  // the desktop's own colour
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        both.setPixel(x + (both.width() - a.width()) / 2, y, a.pixel(x, y));
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        both.setPixel(x + (both.width() - b.width()) / 2, a.height() + y, b.pixel(x, y));
    writeOut(both, caption);
  }

  void writeOut(const QImage& picture, const QString& caption) {
    const QString base = out_ + '/' + step_;
    // The strongest compression: a few of the pictures are kept in the repository.
    expect(picture.save(base + ".png", "PNG", 0), "cannot write " + base + ".png");
    QFile text(base + ".txt");
    expect(text.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               text.write(caption.toUtf8() + '\n') > 0,
           "cannot write " + base + ".txt");
  }

  QVariantMap settings() { return d_->env().readDomainFile(kApp).toMap(); }
  QStringList lines() { return settings().value("lineAfter").toStringList(); }
  QVariantMap lineStyle(const QString& key) {
    return settings().value("lineStyles").toMap().value(key).toMap();
  }
  bool trusted() const { return d_->dockCommand({"--privacy", "list"}).split('\n').contains(kApp); }
  QStringList dockApps() {
    QStringList names;
    for (const QVariant& tile :
         d_->env().readDomainFile("com.apple.dock").toMap().value("persistent-apps").toList()) {
      const QString label = tile.toMap().value("tile-data").toMap().value("file-label").toString();
      if (!label.isEmpty()) names.append(label);
    }
    return names;
  }

  // In screen pixels, as the screenshots and the window system count.
  std::vector<kestrelle::DockItem> items() const {
    if (!plankReader_) return d_->dockItems();
    std::vector<kestrelle::DockItem> read = kestrelle::DockReader::items(plankReader_->ax())
                                                .value_or(std::vector<kestrelle::DockItem>{});
    for (kestrelle::DockItem& item : read) {
      const QRectF f = item.frame;
      item.frame = QRectF(f.x() * scale_, f.y() * scale_, f.width() * scale_, f.height() * scale_);
    }
    return read;
  }
  std::vector<kestrelle::Gap> gaps() const { return kestrelle::Geometry::gaps(items(), true); }
  // The middle of the gap after an item, where a user points at its dot or its line.
  QPoint at(const QString& key) const {
    for (const kestrelle::Gap& g : gaps()) {
      if (g.leftKey == key) return QPoint(qRound(g.center), qRound(g.crossMid()));
    }
    fail("no gap after " + key);
  }
  static std::optional<Desktop::Item> spacerAfter(const std::vector<Desktop::Item>& items,
                                                  const QString& key) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].key == key && items[i + 1].subrole == "AXSpacerDockItem") return items[i + 1];
    }
    return std::nullopt;
  }
  qsizetype zones() const { return d_->visibleTitles("kestrelle-zone ").size(); }
  std::optional<QRect> lineWindow(const QString& key) const {
    return d_->windowGeometry("kestrelle-line " + key);
  }
  bool lineShown(const QString& key) const { return bool(lineWindow(key)); }
  QSet<QString> shownLines() const {
    QSet<QString> keys;
    for (const QString& title : d_->visibleTitles("kestrelle-line "))
      keys.insert(title.mid(QStringLiteral("kestrelle-line ").size()));
    return keys;
  }

  // A line centred (within a pixel) in the gap after its item, as the Dock lays it out now.
  bool centredInGap(const QString& key) const {
    const std::optional<QRect> line = lineWindow(key);
    if (!line) return false;
    for (const kestrelle::Gap& g : gaps()) {
      if (g.leftKey == key) return std::abs(line->x() + line->width() / 2.0 - g.center) <= 1.0;
    }
    return false;
  }

  // Plank's icons with the plate around them: Plank's window spans the whole bottom edge.
  QRect plankArea() const {
    QRect area;
    for (const kestrelle::DockItem& item : items()) area |= item.frame.toAlignedRect();
    return area.adjusted(-24, -24, 24, 24) & screen();
  }

  QRect dockArea() const { return *dock_; }

  // The lightest pixel of the row through a point, two pixels either side: a hairline blends
  // into its neighbours.
  static int brightest(const QImage& shot, QPoint p) {
    int most = 0;
    for (int dx = -2; dx <= 2; ++dx)
      most = std::max(most, shot.pixelColor(p + QPoint(dx, 0)).lightness());
    return most;
  }

  // The width of the run of bright pixels through a point, along its row: a white line's
  // thickness.
  static int brightRun(const QImage& shot, QPoint p) {
    auto bright = [&](int x) { return shot.pixelColor(x, p.y()).lightness() > 200; };
    if (!bright(p.x())) return 0;
    int left = p.x();
    int right = p.x();
    while (left > 0 && bright(left - 1)) --left;
    while (right + 1 < shot.width() && bright(right + 1)) ++right;
    return right - left + 1;
  }

  // Whether a hairline through a point shows a colour: it blends into the Dock beside it, so
  // only its hue is asked for, on the row through the point, two pixels either side.
  static bool showsHue(const QImage& shot, QPoint p, QColor colour) {
    for (int dx = -2; dx <= 2; ++dx) {
      const QColor c = shot.pixelColor(p + QPoint(dx, 0));
      const int turn = std::abs(c.hsvHue() - colour.hsvHue());
      if (c.hsvSaturation() > 80 && std::min(turn, 360 - turn) < 12) return true;
    }
    return false;
  }

  // The middle of step 1's badge, a little left of its number so the colour read is its fill:
  // below the header and one row gap, inside the padding.
  static QPoint badge(const QRect& window) {
    namespace Welcome = kestrelle::Welcome;
    const double centre = Welcome::padding + Welcome::badgeSize / 2;
    return window.topLeft() +
           QPoint(int(centre - 8), int(centre + Welcome::iconSize + Welcome::rowSpacing));
  }

  // The filled accent button right of step 1's badge, if the welcome window shows one.
  static std::optional<QRect> accentArea(const QImage& shot, const QRect& window) {
    QRect found;
    for (int y = window.top() + 84; y < window.top() + 200; ++y) {
      for (int x = window.left() + 60; x < window.right(); ++x) {
        // The button's gradient runs through lighter shades of the accent's hue.
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.hsvHue() - kAccent.hsvHue()) < 10 && c.hsvSaturation() > 90 &&
            c.value() > 150)
          found |= QRect(x, y, 1, 1);
      }
    }
    if (found.width() < 40 || found.height() < 12) return std::nullopt;
    return found;
  }

  // Kestrelle's tooltip for the point the pointer rests on: a small window of ours, untitled (so
  // it carries the application's name), just below the pointer.
  std::optional<QRect> tooltip(QPoint pointer) const {
    for (const Desktop::Window& w : d_->visibleWindows()) {
      const QRect& r = w.geometry;
      const int reach = 40 * scale_;
      if (w.title == kWelcome && r.height() <= reach && r.top() >= pointer.y() &&
          r.top() <= pointer.y() + reach && std::abs(r.left() - pointer.x()) <= reach)
        return r;
    }
    return std::nullopt;
  }

  void click(QPoint p, const char* button = "1") const {
    d_->xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.1",
                 "click", button});
  }

  std::optional<QRect> openMenu(const QRect& line, const QString& key) {
    click(line.center(), "3");
    std::optional<QRect> m;
    expect(
        Desktop::waitFor([&] { return bool(m = d_->windowGeometry("kestrelle-menu " + key)); }, 2s),
        "a right-click on the line opened no menu");
    return m;
  }
  std::optional<QRect> openPanel() {
    std::optional<QRect> panel = d_->windowGeometry("kestrelle-panel");
    if (!panel) {
      click(item_->center());
      expect(
          Desktop::waitFor([&] { return bool(panel = d_->windowGeometry("kestrelle-panel")); }, 2s),
          "the status item opened no panel");
    }
    return panel;
  }
  void closePanel() {
    click(item_->center());
    expect(Desktop::waitFor([&] { return !d_->windowGeometry("kestrelle-panel"); }, 2s),
           "the status item did not close the panel");
  }
  void restartDock() {
    const qint64 pid = d_->dockPid();
    expect(d_->signalDock(SIGTERM), "no Dock to restart");
    expect(Desktop::waitFor(
               [&] { return d_->dockPid() > 1 && d_->dockPid() != pid && !d_->listDock().empty(); },
               5s),
           "the Dock did not come back");
  }
  // Ends the program behind a window, by the pid it announces, as closing its window would.
  void closeWindow(const QString& title);

  static constexpr int kMargin = 16;
  const QPoint kHtmlField{440, 375};

  QString out_;
  std::unique_ptr<Desktop> own_;
  // Plank, with a Desktop of its own, once the simulated Mac has gone.
  std::unique_ptr<PlankDesktop> plank_;
  std::unique_ptr<PlankReader> plankReader_;
  // Plank's steps at this many screen pixels to a logical one.
  const int scale_ = std::max(1, qEnvironmentVariableIntValue("KESTRELLE_TOUR_SCALE"));
  Desktop* d_;
  int number_ = 0;
  QString step_ = "start";
  std::optional<QRect> welcome_;
  std::optional<QRect> dock_;
  std::optional<QRect> item_;
  int trustedHeight_ = 0;
  QStringList before_;
  QStringList linesBefore_;
};

void Tour::closeWindow(const QString& title) {
  QProcess pid;
  pid.setProcessEnvironment(d_->environment());
  pid.start("xdotool",
            {"search", "--onlyvisible", "--name", '^' + title + '$', "getwindowpid", "%1"});
  pid.waitForFinished(5000);
  const qint64 id = QString::fromUtf8(pid.readAllStandardOutput()).trimmed().toLongLong();
  expect(id > 1 && ::kill(pid_t(id), SIGTERM) == 0, "cannot close " + title);
  expect(Desktop::waitFor([&] { return !d_->windowGeometry(title); }, 3s), title + " stays open");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrelle-tour OUTDIR\n");
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "tour: cannot create %s\n", qPrintable(out));
    return 1;
  }
  qunsetenv("QT_QPA_PLATFORMTHEME");
  // The welcome window's demonstration stands still just after its click, Option held and the
  // new line drawn, so that the pictures come out the same every time.
  qputenv("KESTRELLE_DEMO_TIME", "2.0");
  // Plank is read over D-Bus, whose connections need an application object.
  QCoreApplication app(argc, argv);
  Tour tour(out);
  if (!tour.ok()) {
    std::fprintf(stderr, "tour: no X display could be started\n");
    return 1;
  }
  try {
    tour.run();
  } catch (const Failure& f) {
    std::fprintf(stderr, "tour: step %s failed: %s\n", qPrintable(tour.current()),
                 qPrintable(f.what));
    return 1;
  }
  std::printf("tour: every step shown, pictures in %s\n", qPrintable(out));
  return 0;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Edit mode, the edit zones and their gestures, the panel model and the shell's switches, through
// the controller on the offscreen platform with the Dock's accessibility tree held in memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "app/app_controller.h"
#include "app/popover.h"
#include "app/status_item.h"
#include "dock/category_sort.h"
#include "fake_ax.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/zone_panel.h"
#include "platform/login_item.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

#include <sys/stat.h>

#include <chrono>
#include <utility>

using namespace kestrelle;

namespace {

const QString kFinder = "/System/Library/CoreServices/Finder.app";
const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";

// A bottom Dock at tilesize 48: Finder, Mail, Safari, Notes, a separator and the Trash, so the
// gaps follow Finder, Mail and Safari. The desktop's coordinates equal accessibility space here.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qunsetenv("KESTRELLE_FORCE_EDIT");
    list_ = ax_.showBottomDock({"Finder", "Mail", "Safari", "Notes", "|", "Trash"});
  }
  void TearDown() override { qunsetenv("KESTRELLE_FORCE_EDIT"); }

  void store(const QStringList& lines) { Preferences::standard().setObject(kDefaultsKey, lines); }
  QStringList stored() {
    return Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{});
  }
  ControllerServices services() {
    return {.mainHeight = [] { return 900.0; },
            .primaryOrigin = [] { return QPointF(); },
            .modifiers = [this] { return modifiers_; },
            .openUrl =
                [this](const QUrl& url) {
                  opened_.append(url);
                  return true;
                },
            .promptForTrust = [this] { ++prompts_; },
            .now = [this] { return clock_; },
            .showAlert =
                [this](const QString& m, const QString& d) {
                  alerts_.append({m, d});
                }};
  }
  // The centre of the gap after an item, on the Dock's middle row: where a user clicks.
  QPointF gapPoint(const QString& key, const AppController& c) const {
    for (const Gap& g : c.gaps()) {
      if (g.leftKey == key) return QPointF(g.center, g.crossMid());
    }
    return {};
  }
  ZoneView* zoneFor(const QString& key, const AppController& c) const {
    for (ZonePanel* p : c.zonePanels()) {
      if (p->isVisible() && p->zone()->gap && p->zone()->gap->leftKey == key) return p->zone();
    }
    return nullptr;
  }
  std::vector<ZonePanel*> visibleZones(const AppController& c) const {
    std::vector<ZonePanel*> shown;
    for (ZonePanel* p : c.zonePanels()) {
      if (p->isVisible()) shown.push_back(p);
    }
    return shown;
  }
  // Press on the zone after `key`, follow the pointer through `path`, release at its end.
  void gesture(AppController& c, const QString& key, const std::vector<QPointF>& path) {
    ZoneView* zone = zoneFor(key, c);
    ASSERT_NE(zone, nullptr) << key.toStdString();
    c.zoneMouseDown(zone, gapPoint(key, c));
    for (const QPointF& p : path) c.zoneMouseDragged(p);
    c.zoneMouseUp(zone, path.empty() ? gapPoint(key, c) : path.back());
  }

  TempEnv env_;
  FakeAxClient ax_;
  TestDockHost host_{ax_, [this] { return trusted_; }};
  FakeAxClient::Element list_ = 0;
  bool trusted_ = true;
  Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;
  std::chrono::milliseconds clock_{1000000};
  QList<QUrl> opened_;
  int prompts_ = 0;
  QList<QPair<QString, QString>> alerts_;
};

TEST_F(EditTest, OptionAloneShowsAZonePerGapAndLetsThePointerThroughTheLines) {
  store({kMail});
  AppController c(host_, services());
  c.refresh();
  EXPECT_TRUE(visibleZones(c).empty());

  modifiers_ = Qt::AltModifier;
  c.refresh();
  ASSERT_TRUE(c.editing());
  const auto zones = visibleZones(c);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[1]->windowTitle(), "kestrelle-zone " + kMail);
  EXPECT_TRUE(zones[1]->zone()->hasLine());
  EXPECT_FALSE(zones[0]->zone()->hasLine());
  // 14 points wide, centred on the gap, over the item's whole height.
  const Gap& mailGap = c.gaps()[1];
  EXPECT_EQ(zones[1]->geometry(), QRect(qRound(mailGap.center - 7), qRound(900 - 58.896), 14, 59));
  LineWindow* line = c.lineWindows().at(kMail);
  EXPECT_TRUE(line->windowHandle()->flags() & Qt::WindowTransparentForInput);

  // A Dock that loses an item hides the spare zone but keeps it for later.
  ax_.childrenOf[list_].erase(ax_.childrenOf[list_].begin() + 2);  // Safari
  c.refresh();
  EXPECT_EQ(visibleZones(c).size(), 2u);
  EXPECT_EQ(c.zonePanels().size(), 3u);

  modifiers_ = Qt::AltModifier | Qt::ShiftModifier;
  c.refresh();
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(visibleZones(c).empty());
  EXPECT_FALSE(line->windowHandle()->flags() & Qt::WindowTransparentForInput);
}

TEST_F(EditTest, EditModeNeedsTrustAndIsForcedOnlyByOne) {
  AppController c(host_, services());
  trusted_ = false;
  modifiers_ = Qt::AltModifier;
  c.refresh();
  EXPECT_FALSE(c.editing());

  trusted_ = true;
  modifiers_ = Qt::NoModifier;
  qputenv("KESTRELLE_FORCE_EDIT", "true");
  c.refresh();
  EXPECT_FALSE(c.editing());
  qputenv("KESTRELLE_FORCE_EDIT", "1");
  c.refresh();
  EXPECT_TRUE(c.editing());
  EXPECT_EQ(visibleZones(c).size(), 3u);
}

// Edit mode held on without Option (a launch with --edit, the panel's "Edit Lines…"): the zones
// show and take a click as with Option, Option pressed and released leaves it on, and it ends
// when asked again, with a click on the status item, or half a minute after the last gesture.
TEST_F(EditTest, HeldEditModeShowsTheZonesUntilTurnedOffClickedAwayOrLeftUnused) {
  using namespace std::chrono_literals;
  AppController c(host_, services());
  c.shell().install();
  c.refresh();
  ASSERT_FALSE(c.editing());

  c.toggleHeldEdit();
  EXPECT_TRUE(c.editing());
  EXPECT_EQ(visibleZones(c).size(), 3u);
  for (const Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
    modifiers_ = keys;
    c.updateEditing(keys);
    c.refresh();
    EXPECT_TRUE(c.editing()) << "Option " << (keys ? "pressed" : "released");
  }

  // A click on a zone adds its line; the half minute counts from then.
  clock_ += 20s;
  ZoneView* zone = zoneFor(kMail, c);
  ASSERT_NE(zone, nullptr);
  QTest::mouseClick(zone, Qt::LeftButton, Qt::NoModifier, zone->rect().center());
  EXPECT_EQ(stored(), QStringList{kMail});
  clock_ += 29s;
  c.refresh();
  EXPECT_TRUE(c.editing());
  clock_ += 1s;
  c.refresh();
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(visibleZones(c).empty());

  // Asked again: off.
  c.toggleHeldEdit();
  EXPECT_TRUE(c.editing());
  c.toggleHeldEdit();
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(visibleZones(c).empty());

  // The status item's click ends it and opens no panel; the next one opens the panel.
  c.toggleHeldEdit();
  ASSERT_TRUE(c.statusItem());
  emit c.statusItem()->clicked();
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(!c.popover() || !c.popover()->isVisible());
  emit c.statusItem()->clicked();
  ASSERT_TRUE(c.popover());
  EXPECT_TRUE(c.popover()->isVisible());

  // The panel's way in closes the panel.
  c.startHeldEdit();
  EXPECT_FALSE(c.popover()->isVisible());
  EXPECT_TRUE(c.editing());

  // Its end is looked at when due, with no refresh to bring it.
  clock_ += 29900ms;
  c.updateEditing(modifiers_);
  clock_ += 1s;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !c.editing(); }, 1000));
  EXPECT_TRUE(visibleZones(c).empty());

  // Without access it never holds: the panel opens to ask for it.
  c.closePopover();
  trusted_ = false;
  c.toggleHeldEdit();
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(c.popover()->isVisible());
  trusted_ = true;
  c.refresh();
  EXPECT_FALSE(c.editing()) << "a request refused is not kept for later";
}

TEST_F(EditTest, AClickOnAnEmptyZoneAddsItsLineSortedWithNoStyle) {
  store({kSafari});
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  // A real click, delivered by the window system to the zone's view.
  ZoneView* zone = zoneFor(kMail, c);
  ASSERT_NE(zone, nullptr);
  QTest::mouseClick(zone, Qt::LeftButton, Qt::NoModifier, zone->rect().center());

  EXPECT_EQ(stored(), (QStringList{kMail, kSafari}));
  EXPECT_TRUE(LineStyles::all().empty());
  ASSERT_TRUE(c.lineWindows().count(kMail));
  EXPECT_TRUE(c.lineWindows().at(kMail)->isVisible());
  EXPECT_TRUE(zoneFor(kMail, c)->hasLine());
  EXPECT_FALSE(c.drag());
}

TEST_F(EditTest, AForeignEntryInTheStoredSetIsSkippedAndSurvivesAnEdit) {
  Preferences::standard().setObject(kDefaultsKey, QVariantList{kSafari, qlonglong(7)});
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  EXPECT_EQ(c.lineWindows().size(), 1u);
  EXPECT_TRUE(c.lineWindows().count(kSafari));
  gesture(c, kMail, {});
  EXPECT_EQ(Preferences::standard().objectForKey(kDefaultsKey),
            QVariant(QVariantList{kMail, kSafari, qlonglong(7)}));
}

TEST_F(EditTest, ADragMovesTheLineWithItsStyleAndHoldsEditModeUntilTheRelease) {
  store({kMail});
  LineStyles::update(kMail, [](LineStyle& s) { s.colorHex = "#FF3B30FF"; });
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  LineWindow* line = c.lineWindows().at(kMail);
  const int startX = line->x();

  ZoneView* zone = zoneFor(kMail, c);
  c.zoneMouseDown(zone, gapPoint(kMail, c));
  const QPointF target = gapPoint(kSafari, c) + QPointF(3, 0);
  c.zoneMouseDragged(target);
  EXPECT_EQ(line->x() + line->width() / 2, qRound(target.x()));
  EXPECT_GT(line->x(), startX);

  // Option released mid-drag: refreshes change nothing, edit mode and the zones stay.
  modifiers_ = Qt::NoModifier;
  const quint64 ops = c.windowOperations();
  c.refresh();
  c.updateEditing(Qt::NoModifier);
  EXPECT_TRUE(c.editing());
  EXPECT_EQ(c.windowOperations(), ops);

  c.zoneMouseUp(zone, target);
  EXPECT_EQ(stored(), QStringList{kSafari});
  const StyleMap styles = LineStyles::all();
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles.at(kSafari).colorHex, QString("#FF3B30FF"));
  // The release's own refresh ends edit mode.
  EXPECT_FALSE(c.editing());
  EXPECT_TRUE(visibleZones(c).empty());
}

TEST_F(EditTest, DraggingOffTheDockDimsAndReleasingThereRemoves) {
  store({kMail, kSafari});
  LineStyles::update(kMail, [](LineStyle& s) { s.thickness = 4.0; });
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  LineWindow* line = c.lineWindows().at(kMail);
  const QPointF at = gapPoint(kMail, c);
  const double dockTop = 900 - 58.896;

  // Back within 30 points before the release: dimmed, then restored, and nothing is removed.
  gesture(c, kMail, {at - QPointF(0, 40), QPointF(at.x(), dockTop - 29)});
  EXPECT_EQ(stored(), (QStringList{kMail, kSafari}));
  EXPECT_EQ(line->windowOpacity(), 1.0);

  ZoneView* zone = zoneFor(kMail, c);
  c.zoneMouseDown(zone, at);
  c.zoneMouseDragged(QPointF(at.x(), dockTop - 31));
  EXPECT_NEAR(line->windowOpacity(), 0.25, 0.01);
  c.zoneMouseUp(zone, QPointF(at.x(), dockTop - 31));
  EXPECT_EQ(stored(), QStringList{kSafari});
  EXPECT_TRUE(LineStyles::all().empty());
  EXPECT_FALSE(c.lineWindows().count(kMail));
}

TEST_F(EditTest, RefusedDropsAndStrayEventsChangeNothing) {
  store({kMail, kSafari});
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  const QString before = env_.readDomainFile("org.kestrelle.Kestrelle")
                             .toMap()
                             .value(kDefaultsKey)
                             .toStringList()
                             .join(',');

  gesture(c, kMail, {gapPoint(kSafari, c)});                // a gap that has a line
  gesture(c, kMail, {gapPoint(kMail, c) + QPointF(6, 0)});  // its own gap
  gesture(c, kMail, {gapPoint(kMail, c) + QPointF(2, 2)});  // not moved
  EXPECT_EQ(stored().join(','), before);

  // Drag and release without a press, and a zone whose gap is gone.
  c.zoneMouseDragged(QPointF(10, 10));
  c.zoneMouseUp(nullptr, QPointF(10, 10));
  ZoneView orphan;
  c.zoneMouseDown(&orphan, QPointF(10, 10));
  EXPECT_FALSE(c.drag());
  // A zone whose controller is gone ignores the mouse.
  QTest::mouseClick(&orphan, Qt::LeftButton);
  EXPECT_EQ(stored().join(','), before);

  // A line drag whose window is gone neither moves nor removes, and commits nothing.
  ZoneView* finder = zoneFor(kFinder, c);
  finder->setHasLine(true);
  c.zoneMouseDown(finder, gapPoint(kFinder, c));
  c.zoneMouseDragged(gapPoint(kFinder, c) - QPointF(0, 80));
  EXPECT_FALSE(c.drag()->moved || c.drag()->removing);
  c.zoneMouseUp(finder, gapPoint(kFinder, c) - QPointF(0, 80));
  EXPECT_EQ(stored().join(','), before);
}

TEST_F(EditTest, AGestureWhoseReleaseGoesElsewhereEndsAndTheRefreshFollowsAgain) {
  store({kMail});
  modifiers_ = Qt::AltModifier;
  AppController c(host_, services());
  c.refresh();
  ASSERT_TRUE(c.editing());

  // The left button goes down on Mail's line, then the right button opens the line menu, which
  // takes the left button's release.
  ZoneView* zone = zoneFor(kMail, c);
  ASSERT_NE(zone, nullptr);
  const QPoint inside(7, 20);
  QTest::mousePress(zone, Qt::LeftButton, Qt::NoModifier, inside);
  ASSERT_TRUE(c.drag());
  QContextMenuEvent menuClick(QContextMenuEvent::Mouse, inside, zone->mapToGlobal(inside));
  QApplication::sendEvent(zone, &menuClick);
  EXPECT_FALSE(c.drag()) << "the gesture ended with the menu";
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowTitle().startsWith("kestrelle-menu")) w->close();
  }

  // The refresh follows the settings again, and edit mode can end.
  store({kMail, kSafari});
  c.refresh();
  EXPECT_EQ(c.lineWindows().count(kSafari), 1u);
  modifiers_ = Qt::NoModifier;
  c.refresh();
  EXPECT_FALSE(c.editing());
  EXPECT_EQ(stored(), (QStringList{kMail, kSafari})) << "nothing was committed";

  // A zone that hides under a press ends its gesture too.
  modifiers_ = Qt::AltModifier;
  c.refresh();
  zone = zoneFor(kSafari, c);
  ASSERT_NE(zone, nullptr);
  QTest::mousePress(zone, Qt::LeftButton, Qt::NoModifier, inside);
  ASSERT_TRUE(c.drag());
  zone->window()->hide();
  EXPECT_FALSE(c.drag());
}

TEST_F(EditTest, TheModelHearsOnlyOfChanges) {
  store({kMail, kMail, kSafari});
  AppController c(host_, services());
  DockModel& m = c.model();
  QSignalSpy lines(&m, &DockModel::lineCountChanged);
  QSignalSpy trusted(&m, &DockModel::trustedChanged);
  QSignalSpy icon(&m, &DockModel::iconSizeChanged);
  QSignalSpy undo(&m, &DockModel::canUndoSortChanged);

  c.refresh();
  EXPECT_EQ(m.lineCount(), 2) << "a key stored twice counts once";
  EXPECT_EQ(m.iconSize(), 48.0);
  c.refresh();
  c.refresh();
  EXPECT_EQ(lines.count(), 1);
  EXPECT_EQ(trusted.count(), 0);
  EXPECT_EQ(icon.count(), 1);
  EXPECT_EQ(undo.count(), 0);

  trusted_ = false;
  c.refresh();
  EXPECT_FALSE(m.trusted());
  Preferences::standard().setObject(CategorySort::undoKey, QVariantMap{{"apps", QVariantList{}}});
  c.refresh();
  EXPECT_TRUE(m.canUndoSort());
  trusted_ = true;
  c.refresh();
  EXPECT_TRUE(m.trusted());
  EXPECT_EQ(trusted.count(), 2);
  EXPECT_EQ(undo.count(), 1);
}

TEST_F(EditTest, LaunchInstallsTheCallbacksAndDropsTheObsoleteSetting) {
  Preferences::standard().setBool("spaceAroundLines", true);
  AppController c(host_, services());
  c.applicationDidFinishLaunching();
  EXPECT_FALSE(Preferences::standard().objectForKey("spaceAroundLines").isValid());

  trusted_ = false;
  c.model().onOpenAccessibility();
  EXPECT_EQ(prompts_, 1);
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0].toString(),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
  // With access granted, only the settings open.
  trusted_ = true;
  c.model().onOpenAccessibility();
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(opened_.size(), 2);
}

TEST_F(EditTest, ALaunchThatChangesNothingWritesNothing) {
  const QString file = env_.prefsFile(kBundleIdentifier);
  // A file that does not read (a hand edit cut short, or another program mid-write) stays where
  // it is: the launch reads it as empty and has nothing it must write.
  const QByteArray half = "<?xml version=\"1.0\"?><plist><dict><key>lineAf";
  env_.writeRawFile(file, half);
  {
    AppController c(host_, services());
    c.applicationDidFinishLaunching();
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), half);
  EXPECT_FALSE(QFile::exists(file + ".damaged"));

  // A readable file is not rewritten either.
  env_.writeDomainFile(kBundleIdentifier,
                       QVariantMap{{"welcomeShown", true}, {kDefaultsKey, QVariantList{kMail}}});
  auto stamp = [&file] {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return std::pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
  };
  const auto before = stamp();
  AppController c(host_, services());
  c.applicationDidFinishLaunching();
  EXPECT_EQ(stamp(), before);
  EXPECT_EQ(c.lineWindows().size(), 1u);
}

TEST_F(EditTest, OpenAtLoginSwitchesBothWaysAndReportsAFailure) {
  AppController c(host_, services());
  c.applicationDidFinishLaunching();

  c.model().onToggleLogin();
  EXPECT_TRUE(c.model().openAtLogin());
  EXPECT_TRUE(LoginItem::isEnabled());
  c.model().onToggleLogin();
  EXPECT_FALSE(c.model().openAtLogin());
  EXPECT_FALSE(LoginItem::isEnabled());
  EXPECT_TRUE(alerts_.isEmpty());

  QDir(Paths::autostartDir()).removeRecursively();
  env_.writeRawFile(Paths::autostartDir(), "a file where the folder should be");
  c.model().onToggleLogin();
  ASSERT_EQ(alerts_.size(), 1);
  EXPECT_EQ(alerts_[0].first, "Couldn't change Open at Login");
  EXPECT_FALSE(alerts_[0].second.isEmpty());
  EXPECT_FALSE(c.model().openAtLogin()) << "the state as it really is";
}

}  // namespace

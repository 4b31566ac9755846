// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A Dock host defined here and registered under its own name: picked by that name, it carries a
// controller that draws lines on its Dock. Nothing outside this file knows of it.
#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "dock/dock_reader.h"
#include "fake_ax.h"
#include "overlay/geometry.h"
#include "overlay/ui/line_window.h"
#include "platform/dock_host_registry.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

const QString kMail = "/Applications/Mail.app";

// A Dock that needs no grant, keeps no list Kestrelle may rewrite and tells of its changes. Its
// source reads the stand-in tree, moved by `origin` where its tree speaks a space of its own. With
// `perMonitor` it shows the same items again as a second dock, 700 points further right: the
// same Dock on a second monitor (within the one screen a test has, so that its gaps count as on
// screen).
class StandInDock : public DockHost, public DockSource {
 public:
  QString name() const override { return QStringLiteral("test-dock"); }
  DockSource& source() override { return *this; }
  std::optional<std::vector<DockItem>> items() override {
    std::optional<std::vector<DockItem>> read = DockReader::items(ax);
    if (!read) return read;
    read = Geometry::toDesktop(std::move(*read), origin);
    if (perMonitor) {
      const std::size_t first = read->size();
      for (std::size_t i = 0; i < first; ++i) {
        DockItem copy = (*read)[i];
        copy.frame.translate(700, 0);
        copy.dock = 1;
        read->push_back(copy);
      }
    }
    return read;
  }
  DockTraits traits() const override {
    return {.window = {.windowClass = "test-dock"},
            .backdrop = 0xff102030,
            .pacing = DockTraits::Pacing::Announced};
  }

  FakeAxClient ax;
  QPointF origin;
  bool perMonitor = false;
};

TEST(StandInDock, RegisteredUnderItsOwnNameItIsPickedByNameAndCarriesLinesWithinItsGaps) {
  TempEnv env;
  DockHosts::add({.name = QStringLiteral("test-dock"),
                  .description = QStringLiteral("a stand-in Dock"),
                  .present = [] { return false; },
                  .make = [] { return std::make_unique<StandInDock>(); }});
  const DockHostEntry* entry = DockHosts::find(QStringLiteral("test-dock"));
  ASSERT_NE(entry, nullptr);
  const std::unique_ptr<DockHost> host = entry->make();
  ASSERT_EQ(host->name(), "test-dock");
  static_cast<StandInDock&>(*host).ax.showBottomDock({"Finder", "Mail", "Safari"});
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  Preferences::standard().setObject(LineSettings::thicknessKey, 8.0);

  AppController c(*host, {.mainHeight = [] { return 900.0; }});
  c.refresh();

  ASSERT_EQ(c.lineWindows().size(), 1u) << "no grant needed: its items are read";
  EXPECT_FALSE(c.syncedSpacers()) << "no arranger: nothing rewritten for room";
  const Gap& gap = c.gaps().front();
  ASSERT_GT(gap.width, 0);
  EXPECT_LE(c.lineWindows().at(kMail)->line()->look.thickness, gap.width)
      << "a thick line stays within its gap";
  EXPECT_FALSE(c.model().canUndoSort());
  c.sortByCategory();  // no list to sort: nothing happens, and nothing crashes
  EXPECT_EQ(c.lineWindows().size(), 1u);
}

// With the primary screen right of another, a source that moves its Dock's own space by the
// primary's origin and one that reads root coordinates put the same gaps in the same place: the
// controller takes what a source hands as it is.
TEST(StandInDock, ItemsAreTakenInTheDesktopsSpaceAsTheSourceHandsThem) {
  TempEnv env;
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  const ControllerServices primaryOnTheRight{.mainHeight = [] { return 900.0; },
                                             .mainWidth = [] { return 1440.0; },
                                             .primaryOrigin = [] { return QPointF(1440, 0); }};
  StandInDock own;
  own.origin = QPointF(1440, 0);
  own.ax.showBottomDock({"Finder", "Mail", "Safari"}, 48, 400);
  AppController ownSpace(own, primaryOnTheRight);
  ownSpace.refresh();
  StandInDock root;
  root.ax.showBottomDock({"Finder", "Mail", "Safari"}, 48, 1440 + 400);
  AppController desktopSpace(root, primaryOnTheRight);
  desktopSpace.refresh();

  ASSERT_EQ(ownSpace.gaps().size(), 2u);
  EXPECT_EQ(desktopSpace.gaps(), ownSpace.gaps());
  EXPECT_GT(ownSpace.gaps().front().center, 1440);
  EXPECT_EQ(desktopSpace.lineWindows().size(), 1u);
}

// A Dock on each of two monitors: each shows the stored line on its own gap, a line dragged on the
// second monitor's Dock follows the pointer there alone, and its drop moves the line on both.
TEST(StandInDock, ADockOnEachMonitorShowsTheLinesOnEach) {
  TempEnv env;
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  StandInDock dock;
  dock.perMonitor = true;
  dock.ax.showBottomDock({"Finder", "Mail", "Safari", "Notes"}, 48, 100);
  AppController c(dock, {.mainHeight = [] { return 900.0; }});
  c.refresh();

  ASSERT_EQ(c.gaps().size(), 6u) << "three gaps on each monitor's Dock, none between them";
  ASSERT_EQ(c.lineWindows(0).size(), 1u);
  ASSERT_EQ(c.lineWindows(1).size(), 1u);
  LineWindow* first = c.lineWindows(0).at(kMail);
  LineWindow* second = c.lineWindows(1).at(kMail);
  EXPECT_NEAR(second->geometry().center().x() - first->geometry().center().x(), 700, 1);

  // The second Dock's gap after Mail, taken with its line and dropped on the gap after Safari.
  const Gap from = c.gaps()[4];
  const Gap to = c.gaps()[5];
  ASSERT_EQ(from.dock, 1);
  ASSERT_EQ(from.leftKey, kMail);
  const QPointF start(from.center, from.crossMid());
  const QRect firstBefore = first->geometry();
  c.editSession().press(from, /*hasLine=*/true, start);
  c.editSession().drag(start + QPointF(20, 0));
  EXPECT_EQ(first->geometry(), firstBefore) << "the other monitor's line stays";
  EXPECT_NEAR(second->geometry().center().x(), from.center + 20, 1);
  c.editSession().release(QPointF(to.center, to.crossMid()));
  c.refresh();
  EXPECT_TRUE(c.lineWindows(0).count("/Applications/Safari.app"));
  EXPECT_TRUE(c.lineWindows(1).count("/Applications/Safari.app"));
  EXPECT_FALSE(c.lineWindows(1).count(kMail));
}

}  // namespace

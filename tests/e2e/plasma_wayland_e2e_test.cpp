// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle on the real KDE Plasma in a nested Wayland session: kwin_wayland drawing into a
// window on a private Xvfb, with XWayland, plasmashell a Wayland client on a private session bus,
// Kestrelle an X client of XWayland. The panel's extents come from a Wayland window that knows no
// position of its own in X: the stored lines must still stand centred on the boundaries between
// the task manager's launchers, at the bottom and the left, at two sizes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

#include "plank_rig.h"
#include "plasma_rig.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

class PlasmaWaylandE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!PlasmaDesktop::available(&missing_, PlasmaDesktop::Session::Wayland)) return;
    QElapsedTimer clock;
    clock.start();
    plasma_ = new PlasmaDesktop(QSize(1440, 900), PlasmaDesktop::Session::Wayland);
    if (!plasma_->ok()) return;
    if (!plasma_->startShell()) {
      std::printf("plasmashell did not come up; its log ends:\n%s\n",
                  qPrintable(plasma_->shellLog()));
      return;
    }
    std::printf("kwin_wayland and plasmashell started in %lld ms (the panel on the bus)\n",
                static_cast<long long>(clock.elapsed()));
  }
  static void TearDownTestSuite() {
    delete plasma_;
    plasma_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "KDE Plasma on Wayland is not installed (missing: " << missing_.toStdString()
                   << "); scripts/setup.sh installs it";
    makeApp();
    ASSERT_TRUE(plasma_ && plasma_->ok()) << "no display or no bus";
  }
  void TearDown() override {
    if (plasma_) plasma_->stopKestrelle();
  }

  static inline PlasmaDesktop* plasma_ = nullptr;
  static inline QString missing_;
};

}  // namespace

// Kestrelle started with no --dock finds Plasma by itself under Wayland; its stored lines stand
// centred on the boundaries after their apps at the bottom and at the left, at two thicknesses,
// across restarts of plasmashell.
TEST_F(PlasmaWaylandE2E, StoredLinesStandOnTheBoundariesAtTheBottomAndTheLeftAtTwoSizes) {
  const QStringList launchers = {"test-red", "test-green", "test-blue"};
  const QStringList ids = {"test-red", "test-green"};
  struct Case {
    PlasmaDesktop::Edge edge;
    int thickness;
    const char* shot;
  };
  bool started = false;
  for (const Case& c : {Case{PlasmaDesktop::Edge::Bottom, 44, "plasma-wayland-bottom-44.png"},
                        Case{PlasmaDesktop::Edge::Bottom, 64, "plasma-wayland-bottom-64.png"},
                        Case{PlasmaDesktop::Edge::Left, 44, "plasma-wayland-left-44.png"},
                        Case{PlasmaDesktop::Edge::Left, 64, "plasma-wayland-left-64.png"}}) {
    SCOPED_TRACE(c.shot);
    plasma_->setPanel(c.edge, c.thickness, launchers);
    ASSERT_TRUE(plasma_->startShell()) << plasma_->shellLog().toStdString();
    if (!started) plasma_->startKestrelle(ids);
    started = true;
    QString why;
    EXPECT_TRUE(Desktop::waitFor([&] { return plasma_->centredOnBoundaries(ids, &why); }, 20s))
        << why.toStdString();
    saveShot(plasma_->screenshot(), c.shot);
  }
  ASSERT_TRUE(plasma_->desktop().appRunning());
}

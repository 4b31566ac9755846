// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The shell on its own, without a controller: the windows a user opens, each answering for what it
// writes and what it asks of the Dock's host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QUrl>

#include "app/popover.h"
#include "app/shell.h"
#include "fake_ax.h"
#include "panel/dock_model.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  ControllerServices services() {
    return {.openUrl =
                [this](const QUrl& url) {
                  opened_.append(url);
                  return true;
                },
            .promptForTrust = [this] { ++prompts_; },
            .showAlert = [this](const QString& message,
                                const QString& detail) { alerts_.append(message + '|' + detail); }};
  }

  TempEnv env_;
  FakeAxClient ax_;
  DockModel model_;
  QList<QUrl> opened_;
  int prompts_ = 0;
  QStringList alerts_;
};

// The grant is asked for only where the host's Dock needs one and it is missing, and a host that
// can give it itself (a desktop's accessibility switch) does so without a prompt; otherwise the way
// to the settings opens every time, so that a user who asked finds them.
TEST_F(ShellTest, AccessIsAskedForOnlyWhereTheDockNeedsAGrantThatIsMissing) {
  enum class TurnOn { NotOffered, Done, Failed };
  struct Case {
    const char* what;
    bool needsGrant;
    bool trusted;
    TurnOn turnOn;
    int prompts;
    int settingsOpened;
    int turnedOn;
  };
  for (const Case& c : {
           Case{"grant needed and missing", true, false, TurnOn::NotOffered, 1, 1, 0},
           Case{"grant needed and given", true, true, TurnOn::NotOffered, 0, 1, 0},
           Case{"no grant needed, whatever the host answers", false, false, TurnOn::NotOffered, 0,
                1, 0},
           Case{"a host that turns access on itself", true, false, TurnOn::Done, 0, 0, 1},
           Case{"a host whose switch would not turn", true, false, TurnOn::Failed, 1, 1, 1},
           Case{"a host with a switch, access given", true, true, TurnOn::Done, 0, 1, 0},
       }) {
    SCOPED_TRACE(c.what);
    prompts_ = 0;
    opened_.clear();
    int turnedOn = 0;
    TestDockHost host(ax_, [&] { return c.trusted; });
    host.grantNeeded = c.needsGrant;
    if (c.turnOn != TurnOn::NotOffered) {
      host.turnOn = [&] {
        ++turnedOn;
        return c.turnOn == TurnOn::Done;
      };
    }
    const ControllerServices s = services();
    Shell shell(model_, host, s);
    shell.openAccessibility();
    EXPECT_EQ(prompts_, c.prompts);
    EXPECT_EQ(opened_.size(), c.settingsOpened);
    EXPECT_EQ(turnedOn, c.turnedOn);
  }
}

// Showing the welcome window records that it was shown, but never over a settings file that does
// not read: the user's bytes stay as they are until a change of their own sets them aside.
TEST_F(ShellTest, TheWelcomeWindowLeavesADamagedSettingsFileAsItIs) {
  TestDockHost host(ax_);
  const ControllerServices s = services();
  {
    Shell shell(model_, host, s);
    shell.showWelcome();
    ASSERT_NE(shell.welcomeWindow(), nullptr);
    EXPECT_TRUE(shell.welcomeWindow()->isVisible());
    EXPECT_TRUE(Preferences::standard().boolForKey(QStringLiteral("welcomeShown")));
  }

  const QString path = Preferences::standard().path();
  const QByteArray damaged("bplist00\x01\x02 not a property list");
  env_.writeRawFile(path, damaged);
  Preferences::standard().synchronize();
  ASSERT_TRUE(Preferences::standard().isDamaged());
  Shell shell(model_, host, s);
  shell.showWelcome();
  EXPECT_TRUE(shell.welcomeWindow()->isVisible());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damaged);
}

// The status item's click opens the panel and the next one closes it; a press elsewhere while it is
// closed changes nothing; an alert goes to whoever shows alerts.
TEST_F(ShellTest, TheStatusItemTogglesThePanelAndAlertsReachTheUser) {
  TestDockHost host(ax_);
  const ControllerServices s = services();
  Shell shell(model_, host, s);
  shell.togglePanel();
  EXPECT_EQ(shell.popover(), nullptr) << "no panel before the status item is there";

  shell.install();
  shell.togglePanel();
  ASSERT_NE(shell.popover(), nullptr);
  EXPECT_TRUE(shell.popover()->isVisible());
  shell.togglePanel();
  EXPECT_FALSE(shell.popover()->isVisible());
  shell.clickedAnywhere();
  EXPECT_FALSE(shell.popover()->isVisible());

  shell.alert(QStringLiteral("Couldn't sort"), QStringLiteral("the list is read-only"));
  EXPECT_EQ(alerts_, QStringList{QStringLiteral("Couldn't sort|the list is read-only")});
}

}  // namespace

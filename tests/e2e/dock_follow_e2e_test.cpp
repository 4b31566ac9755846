// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The lines follow the Dock's window as it happens, not at the next poll: a Dock that comes back at
// a new size moves them at once, and a Dock that is raised or restarted finds them directly above
// it again, below whatever opened later.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QVariantMap>
#include <cmath>

#include <csignal>

#include "desktop.h"
#include "dock_tiles.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kApp = "org.kestrelle.Kestrelle";
const QString kPrivacyWindow = QStringLiteral("Privacy & Security — Accessibility");

QVariantMap dockDomain(int tilesize) {
  return {{"persistent-apps", QVariantList{dock_tiles::app("Mail"), dock_tiles::app("Safari"),
                                           dock_tiles::app("Notes")}},
          {"tilesize", qlonglong(tilesize)}};
}

QString line(const QString& key) {
  return "kestrelle-line " + key;
}

// Sets an environment variable for the programs started while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
  ~ScopedEnv() { qunsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// The overlay windows directly above the Dock, top-most first; empty when the Dock is not shown.
QStringList overlaysAboveDock(const QStringList& stacking) {
  const qsizetype dock = stacking.indexOf("Dock");
  QStringList above;
  for (qsizetype i = dock - 1; dock > 0 && i >= 0; --i) {
    if (!stacking[i].startsWith("kestrelle-line ") && !stacking[i].startsWith("kestrelle-zone "))
      break;
    above.prepend(stacking[i]);
  }
  return above;
}

bool startsWithAll(const QStringList& list, const QString& prefix, qsizetype from, qsizetype n) {
  if (from + n > list.size()) return false;
  for (qsizetype i = from; i < from + n; ++i) {
    if (!list[i].startsWith(prefix)) return false;
  }
  return true;
}

TEST(DockFollowE2E, ADockBackAtANewSizeMovesTheLinesWithoutWaitingForThePoll) {
  // Slow enough that the poll cannot be what moves the line, however slow a loaded machine is.
  ScopedEnv slowPoll("KESTRELLE_TEST_POLL_MS", "60000");
  Desktop d(/*compositor=*/false);
  ASSERT_TRUE(d.ok());
  d.env().writeDomainFile("com.apple.dock", dockDomain(48));
  d.env().writeDomainFile(kApp,
                          QVariantMap{{"lineAfter", QStringList{kMail}}, {"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
  d.startApp();
  std::optional<QRect> before;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(before = d.windowGeometry(line(kMail))); },
                               Desktop::appStart));

  d.env().writeDomainFile("com.apple.dock", dockDomain(64));
  ASSERT_TRUE(d.signalDock(SIGTERM));
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const auto mail = d.item(kMail);
        return mail && std::abs(mail->frame.width() - 64) < 0.5;
      },
      5s));
  const auto mail = d.item(kMail);
  const auto safari = d.item(kSafari);
  ASSERT_TRUE(mail && safari);
  const double centre = (mail->frame.right() + safari->frame.left()) / 2;
  std::optional<QRect> after;
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        after = d.windowGeometry(line(kMail));
        return after && std::abs(after->x() + after->width() / 2.0 - centre) <= 1 &&
               std::abs(after->height() - (1.227 * 64 - 4)) <= 1;
      },
      5s))
      << "the line stayed where the old Dock had its gap";
  EXPECT_LT(sinceLaunch.elapsed(), 59500) << "too slow to tell the Dock's event from the poll";
}

TEST(DockFollowE2E, OverlaysStayDirectlyAboveTheDockAndBelowWindowsOpenedLater) {
  Desktop d(/*compositor=*/false);
  ASSERT_TRUE(d.ok());
  d.env().writeDomainFile("com.apple.dock", dockDomain(48));
  d.env().writeDomainFile(
      kApp, QVariantMap{{"lineAfter", QStringList{kMail, kSafari}}, {"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  d.startApp();
  const QStringList lines = {line(kMail), line(kSafari)};
  auto linesAboveDock = [&] {
    QStringList above = overlaysAboveDock(d.stackingTitles());
    above.sort();
    return above == lines;
  };
  ASSERT_TRUE(Desktop::waitFor(linesAboveDock, Desktop::appStart))
      << d.stackingTitles().join(" | ").toStdString();

  // A window of another program that opens later stays above the lines, as a dialog or menu
  // would on a Mac.
  QProcess privacy;
  privacy.setProcessEnvironment(d.environment());
  privacy.start(KESTRELLE_DOCK_BIN, {"--privacy-settings"});
  ASSERT_TRUE(Desktop::waitFor([&] { return d.stackingTitles().contains(kPrivacyWindow); }, 5s));
  QThread::msleep(300);  // time for any reaction to its map
  QStringList stacking = d.stackingTitles();
  EXPECT_EQ(stacking.indexOf(kPrivacyWindow), 0) << stacking.join(" | ").toStdString();
  EXPECT_TRUE(linesAboveDock()) << stacking.join(" | ").toStdString();

  // The Dock raised over everything, with no new map: the lines follow it up at once.
  d.xdotool({"search", "--name", "^Dock$", "windowraise"});
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        stacking = d.stackingTitles();
        return linesAboveDock() && stacking.indexOf("Dock") == 2 &&
               stacking.indexOf("Dock") < stacking.indexOf(kPrivacyWindow);
      },
      5s))
      << stacking.join(" | ").toStdString();

  // In edit mode the zones join them, beneath the lines: Dock, zones, lines, from the bottom up.
  d.xdotool({"keydown", "alt"});
  EXPECT_TRUE(Desktop::waitFor([&] { return !d.visibleTitles("kestrelle-zone ").isEmpty(); }, 3s));
  d.xdotool({"search", "--name", "^Dock$", "windowraise"});
  const qsizetype zones = d.visibleTitles("kestrelle-zone ").size();
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const QStringList above = overlaysAboveDock(d.stackingTitles());
        return above.size() == 2 + zones && startsWithAll(above, "kestrelle-line ", 0, 2) &&
               startsWithAll(above, "kestrelle-zone ", 2, zones) &&
               d.stackingTitles().indexOf("Dock") == above.size();
      },
      5s))
      << d.stackingTitles().join(" | ").toStdString();
  d.xdotool({"keyup", "alt"});

  privacy.terminate();
  privacy.waitForFinished(3000);
}

}  // namespace

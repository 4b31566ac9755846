// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The welcome window with the real kestrelle-dock and kestrelle: shown on a first launch without
// access, brought back over the privacy window once access is granted there, closed by Return;
// and pictures of the option-click demonstration at three moments, at 1x and 2x, for a person to
// look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QThread>

#include "desktop.h"
#include "panel/welcome_rules.h"

using namespace std::chrono_literals;
namespace Welcome = kestrelle::Welcome;

namespace {

const QString kApp = "org.kestrelle.Kestrelle";
const QString kTitle = "Kestrelle";
const QString kPrivacyTitle = "Privacy & Security — Accessibility";

// Sets an environment variable for the programs a test starts, and takes it away again.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
  ~ScopedEnv() { qunsetenv(name_); }

 private:
  const char* name_;
};

// The middle of the first step's badge on screen, a little left of its number so the colour
// read is the badge's fill: the header (60 high) and one row gap below the padding.
QPoint badgeFill(const QRect& window) {
  const double centre = Welcome::padding + Welcome::badgeSize / 2;
  return window.topLeft() +
         QPoint(int(centre - 8), int(centre + Welcome::iconSize + Welcome::rowSpacing));
}

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <
         24;
}

void save(const QImage& shot, const QString& name) {
  const QString dir = QStringLiteral(KESTRELLE_SHOTS_DIR);
  QDir().mkpath(dir);
  shot.save(dir + '/' + name);
}

const QColor kGreen(52, 199, 89);
const QColor kAccent(48, 140, 198);  // the light palette's highlight

TEST(Welcome, FirstLaunchWithoutAccessThenGrantedInThePrivacyWindowThenReturn) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  d.startDock();
  d.startApp();
  std::optional<QRect> window;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(window = d.windowGeometry(kTitle)); }, 5s));
  EXPECT_EQ(window->width(), 460);
  // Centred on the 1440 x 900 screen.
  EXPECT_NEAR(window->center().x(), 720, 1);
  EXPECT_TRUE(d.env().readDomainFile(kApp).toMap().value("welcomeShown").toBool());
  QThread::msleep(300);
  EXPECT_TRUE(near(d.screenshot().pixelColor(badgeFill(*window)), kAccent))
      << "step 1 is the one to do";

  // The privacy window, as "Open Settings" opens it, moved over the welcome window's first step.
  QProcess settings;
  settings.setProcessEnvironment(d.environment());
  settings.start(KESTRELLE_DOCK_BIN, {"--privacy-settings"});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry(kPrivacyTitle)); }, 5s));
  d.xdotool({"search", "--onlyvisible", "--name", '^' + kPrivacyTitle + '$', "windowmove", "%1",
             QString::number(window->left()), QString::number(window->top())});
  std::optional<QRect> privacy;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        privacy = d.windowGeometry(kPrivacyTitle);
        return privacy && privacy->topLeft() == window->topLeft();
      },
      3s));
  ASSERT_TRUE(privacy->contains(badgeFill(*window)));
  QThread::msleep(300);
  EXPECT_FALSE(near(d.screenshot().pixelColor(badgeFill(*window)), kAccent)) << "covered";

  // Kestrelle's switch: the welcome window comes back to the front with step 1 done.
  const QPoint kestrelleSwitch = privacy->topLeft() + QPoint(17, 41);
  d.xdotool({"mousemove", QString::number(kestrelleSwitch.x()),
             QString::number(kestrelleSwitch.y()), "click", "1"});
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return near(d.screenshot().pixelColor(badgeFill(*window)), kGreen); }, 3s));
  EXPECT_TRUE(d.windowGeometry(kPrivacyTitle)) << "the privacy window is still open beneath";
  save(d.screenshot().copy(*window), "welcome-granted.png");

  // Return closes it, whatever control has the focus.
  // The key goes through the X server's test extension like a real key press, to whichever
  // window has the focus; a key sent to a window by id would be a synthetic event.
  d.xdotool(
      {"search", "--onlyvisible", "--name", '^' + kTitle + '$', "windowfocus", "--sync", "%1"});
  d.xdotool({"key", "Return"});
  EXPECT_TRUE(Desktop::waitFor([&] { return !d.windowGeometry(kTitle); }, 3s));
  EXPECT_TRUE(d.appRunning()) << "closing the window never ends the agent";
  settings.terminate();
  settings.waitForFinished(3000);
}

// One picture of the window per moment of the demonstration, the clock frozen there, on a first
// launch (step 1 to do, step 2 dimmed).
TEST(Welcome, ScreenshotsOfTheDemonstrationAtOneAndTwoTimes) {
  for (const int scale : {1, 2}) {
    for (const char* moment : {"0.2", "1.65", "3.8"}) {
      SCOPED_TRACE(testing::Message() << scale << "x at " << moment);
      ScopedEnv clock("KESTRELLE_DEMO_TIME", moment);
      ScopedEnv ratio("QT_SCALE_FACTOR", QByteArray::number(scale));
      Desktop d(/*compositor=*/true, QSize(1440, 900) * scale);
      ASSERT_TRUE(d.ok()) << "no X display could be started";
      d.startDock();
      d.startApp();
      std::optional<QRect> window;
      ASSERT_TRUE(Desktop::waitFor([&] { return bool(window = d.windowGeometry(kTitle)); }, 5s));
      EXPECT_EQ(window->width(), 460 * scale);
      QThread::msleep(500);
      save(d.screenshot().copy(*window),
           QStringLiteral("welcome-%1-%2x.png").arg(moment).arg(scale));
    }
  }
}

// A 1440×900 screen at Xft.dpi 192 (GNOME's 200 %) leaves Qt 720×450 points: the window takes
// the screen's height, whole on it, and scrolls to its last button; at 96 dpi the same screen
// shows it exactly as tall as its content.
TEST(Welcome, FitsA1440By900ScreenAtTwoTimes) {
  std::optional<int> heightAtOne;
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(testing::Message() << "Xft.dpi " << dpi);
    Desktop d(/*compositor=*/true);
    ASSERT_TRUE(d.ok()) << "no X display could be started";
    QProcess xrdb;
    xrdb.setProcessEnvironment(d.environment());
    xrdb.start("xrdb", {"-merge"});
    ASSERT_TRUE(xrdb.waitForStarted(5000));
    xrdb.write(QByteArray("Xft.dpi: ") + QByteArray::number(dpi) + "\n");
    xrdb.closeWriteChannel();
    ASSERT_TRUE(xrdb.waitForFinished(5000));
    ASSERT_EQ(xrdb.exitCode(), 0);
    d.startDock();
    d.startApp();
    std::optional<QRect> window;
    ASSERT_TRUE(Desktop::waitFor([&] { return bool(window = d.windowGeometry(kTitle)); },
                                 Desktop::appStart));
    QThread::msleep(300);
    window = d.windowGeometry(kTitle);
    ASSERT_TRUE(window);
    EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(*window))
        << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    if (dpi == 96) {
      heightAtOne = window->height();
      EXPECT_EQ(window->width(), 460);
    } else {
      ASSERT_TRUE(heightAtOne);
      EXPECT_GT(2 * *heightAtOne, 900) << "the content alone would not fit: the case to show";
      EXPECT_GT(window->width(), 2 * 460) << "a scroll bar beside the content";
    }
    save(d.screenshot().copy(*window), QStringLiteral("welcome-1440x900-dpi%1.png").arg(dpi));
    save(d.screenshot(), QStringLiteral("welcome-1440x900-dpi%1-screen.png").arg(dpi));
  }
}

}  // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A Kestrelle that stops answering while edit mode holds the buttons over GNOME Shell's dock (X11
// session) keeps nobody's pointer: stopped with SIGSTOP, or with its GUI thread busy for half a
// minute, a click on another window reaches that window at once and the pointer moves for every
// other client; once it runs again its zones are still right (or gone with the hold), and nothing
// was launched under a zone. The shell takes seconds of a core to start: the suite shares one.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>

#include "dash_to_dock_checks.h"
#include "gnome_rig.h"
#include "plank_rig.h"
#include "platform/test_stall.h"

using namespace std::chrono_literals;

namespace {

// The pointer's place as any client asks it of the server.
QPoint pointer(const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start("xdotool", {"getmouselocation", "--shell"});
  p.waitForFinished(5000);
  QPoint at(-1, -1);
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
    if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
  }
  return at;
}

// Another program's window that tells every button press it hears (xev, line-buffered).
class ClickTarget {
 public:
  explicit ClickTarget(const QProcessEnvironment& env) {
    xev_.setProcessEnvironment(env);
    xev_.setProcessChannelMode(QProcess::MergedChannels);
    xev_.start("stdbuf",
               {"-oL", "xev", "-geometry", "360x240+300+150", "-name", kTitle, "-event", "button"});
  }
  ~ClickTarget() {
    // By its pid, as every process of the rig.
    xev_.kill();
    xev_.waitForFinished(2000);
  }
  static constexpr char kTitle[] = "click-target";

  // How many presses it has heard so far.
  int presses() {
    xev_.waitForReadyRead(20);
    heard_ += xev_.readAll();
    return int(heard_.count("ButtonPress event"));
  }

 private:
  QProcess xev_;
  QByteArray heard_;
};

class DashToDockStallE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!GnomeDesktop::available(&missing_)) return;
    gnome_ = new GnomeDesktop();
    if (gnome_->ok() && !gnome_->startShell())
      std::printf("GNOME Shell did not come up; its log ends:\n%s\n",
                  qPrintable(gnome_->shellLog()));
  }
  static void TearDownTestSuite() {
    delete gnome_;
    gnome_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                   << missing_.toStdString() << "); scripts/setup.sh installs it";
    makeApp();
    ASSERT_TRUE(gnome_ && gnome_->ok()) << "no display or no bus";
    ASSERT_TRUE(readyForTest(*gnome_, [] { return dockAtRest(*gnome_); }));
  }
  void TearDown() override {
    if (!gnome_) return;
    // A stopped process hears SIGTERM only once it runs again.
    d().signalApp(SIGCONT);
    gnome_->stopKestrelle();
  }

  GnomeDesktop& gnome() { return *gnome_; }
  Desktop& d() { return gnome_->desktop(); }

  // Kestrelle with a line after Mail, and edit mode held on by a second launch with --edit: the
  // buttons are grabbed with no key held, as they are with Alt.
  void startHeldEdit(const QProcessEnvironment& variables = {}) {
    gnome().startKestrelle({"mail"}, true, variables);
    ASSERT_TRUE(
        Desktop::waitFor([&] { return gnome().centredOnBoundaries({"mail"}); }, Desktop::appStart));
    gnome().forgetLaunches();
    ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
    ASSERT_TRUE(
        Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s))
        << "--edit showed no zones";
  }

  // While Kestrelle does not answer: a click on the other window reaches it, and the pointer then
  // moves for other clients, each within about a second. The X server would otherwise wait for
  // Kestrelle to let the press go, with everybody's pointer frozen.
  void expectOthersKeepThePointer(ClickTarget& target, QRect window, const char* when) {
    SCOPED_TRACE(when);
    const int before = target.presses();
    const QPoint on = window.center();
    d().xdotool({"mousemove", QString::number(on.x()), QString::number(on.y()), "click", "1"});
    EXPECT_TRUE(Desktop::waitFor([&] { return target.presses() > before; }, 1500ms))
        << "the other window heard no press";
    const QPoint away = on + QPoint(40, 30);
    d().xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
    EXPECT_TRUE(Desktop::waitFor([&] { return pointer(gnome().environment()) == away; }, 1500ms))
        << "the pointer stayed at " << pointer(gnome().environment()).x() << ","
        << pointer(gnome().environment()).y();
  }

  std::optional<QRect> targetWindow() {
    std::optional<QRect> w;
    Desktop::waitFor([&] { return (w = d().windowGeometry(ClickTarget::kTitle)).has_value(); },
                     10s);
    return w;
  }

  // The zone of the line after the app `id` (its key `key`) stands centred (within a pixel) on the
  // boundary after the app's button as the accessibility bus reports it now.
  bool zoneOnBoundary(const QString& key, const QString& id, std::optional<QRect>& zone,
                      std::string& why) {
    zone = d().windowGeometry("kestrelle-zone " + key);
    const std::vector<GnomeDesktop::Button> dock = gnome().buttons();
    for (std::size_t i = 0; zone && i + 1 < dock.size(); ++i) {
      if (dock[i].name != gnome().nameOf(id)) continue;
      const double boundary =
          (dock[i].frame.x() + dock[i].frame.width() + dock[i + 1].frame.x()) / 2.0;
      why = "zone centred at " + std::to_string(QRectF(*zone).center().x()) + ", boundary at " +
            std::to_string(boundary);
      return std::abs(QRectF(*zone).center().x() - boundary) <= 1;
    }
    why = zone ? "no such button:" + framesOf(dock) : "no zone after " + id.toStdString();
    return false;
  }

  // No app was started by any click of the test.
  void expectNothingLaunched() {
    for (const QString& id : gnome().appIds())
      EXPECT_FALSE(gnome().launched(id)) << id.toStdString() << " was launched";
  }

  static inline GnomeDesktop* gnome_ = nullptr;
  static inline QString missing_;
};

}  // namespace

// Stopped with SIGSTOP while a hold grabs the buttons: right after the stop (the grab still held)
// and two seconds later (let go for want of a beat) another window takes its clicks. Continued,
// the hold goes on: its zone after Web stands on the boundary after Web and a click on it adds
// Web's line, and no app was launched.
TEST_F(DashToDockStallE2E, AStoppedKestrelleHoldsNobodysPointer) {
  ClickTarget target(gnome().environment());
  const std::optional<QRect> window = targetWindow();
  ASSERT_TRUE(window) << "the other window did not show";
  ASSERT_NO_FATAL_FAILURE(startHeldEdit());
  const QString web = gnome().desktopFile("web");

  ASSERT_TRUE(d().signalApp(SIGSTOP));
  expectOthersKeepThePointer(target, *window, "just stopped");
  QThread::msleep(2000);
  expectOthersKeepThePointer(target, *window, "stopped for two seconds");
  ASSERT_TRUE(d().signalApp(SIGCONT));
  QThread::msleep(500);

  // Where the dock has its boundary after Web now: the dock may have moved meanwhile (the other
  // window's app is shown on it as a running app).
  std::optional<QRect> now;
  std::string why;
  EXPECT_TRUE(Desktop::waitFor([&] { return zoneOnBoundary(web, "web", now, why); }, 3s)) << why;
  ASSERT_TRUE(now);
  d().xdotool({"mousemove", QString::number(now->center().x()), QString::number(now->center().y()),
               "sleep", "0.1", "click", "1"});
  QStringList expected{gnome().desktopFile("mail"), web};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == expected; }, 5s))
      << "the click on the zone added no line: " << gnome().storedLines().join(',').toStdString();
  expectNothingLaunched();
}

// The GUI thread busy for 30 s (a test hook) while a hold grabs the buttons: another window takes
// its clicks at once and after the grab was let go; the hold ends with its half minute while the
// thread is still busy, so the zones leave as soon as it is free, nothing was launched, and a
// plain click on a dock's button then reaches the dock.
TEST_F(DashToDockStallE2E, ABusyGuiThreadHoldsNobodysPointer) {
  ClickTarget target(gnome().environment());
  const std::optional<QRect> window = targetWindow();
  ASSERT_TRUE(window) << "the other window did not show";
  QProcessEnvironment stall;
  stall.insert(kestrelle::TestStall::variable, "30000");
  ASSERT_NO_FATAL_FAILURE(startHeldEdit(stall));

  ASSERT_TRUE(d().signalApp(SIGUSR1));
  QThread::msleep(100);
  expectOthersKeepThePointer(target, *window, "just busy");
  QThread::msleep(2000);
  expectOthersKeepThePointer(target, *window, "busy for two seconds");
  ASSERT_TRUE(d().appRunning());

  EXPECT_TRUE(Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").isEmpty(); }, 40s))
      << "the zones stayed after the hold and the stall were over";
  expectNothingLaunched();
  QPoint term;
  for (const GnomeDesktop::Button& b : gnome().buttons()) {
    if (b.name == gnome().nameOf("term")) term = b.frame.center();
  }
  ASSERT_FALSE(term.isNull()) << "no Term button:" << framesOf(gnome().buttons());
  d().xdotool({"mousemove", QString::number(term.x()), QString::number(term.y()), "sleep", "0.1",
               "click", "1"});
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().launched("term"); }, 10s))
      << "a click on the dock's button did not reach the dock";
}

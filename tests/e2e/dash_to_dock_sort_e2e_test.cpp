// Sorting GNOME Shell's favourites on the real shell with Dash-to-Dock and its Trash shown: the
// order the dock shows (its buttons on the accessibility bus) is the one written, after the sort
// and after its undo. Dash-to-Dock 75 misplaces icons when several move in one rewrite.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

#include "gnome_rig.h"
#include "plank_rig.h"

using namespace std::chrono_literals;

namespace {

void click(Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

// Seven apps of four kinds in mixed order; the sort moves most of them.
const QList<std::pair<GnomeDesktop::App, QString>>& apps() {
  static const QList<std::pair<GnomeDesktop::App, QString>> list = {
      {{"music", "Music"}, "AudioVideo;Audio;Player;"},
      {{"console", "Console"}, "System;TerminalEmulator;"},
      {{"browser", "Browser"}, "Network;WebBrowser;"},
      {{"email", "Email"}, "GTK;Network;Email;"},
      {{"game", "Game"}, "Game;ArcadeGame;"},
      {{"chrome", "Chrome"}, "Network;WebBrowser;"},
      {{"chat", "Chat"}, "Network;InstantMessaging;"}};
  return list;
}

class DashToDockSortE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!GnomeDesktop::available(&missing_)) return;
    gnome_ = new GnomeDesktop();
    if (!gnome_->ok()) return;
    for (const auto& [app, categories] : apps()) gnome_->addApp(app, categories);
    if (!gnome_->setDock("show-trash", "true") || !gnome_->startShell())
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
    ASSERT_TRUE(gnome_ && gnome_->ok() && gnome_->shellRunning()) << "no display, bus or shell";
  }
  void TearDown() override {
    if (gnome_) gnome_->stopKestrelle();
  }

  // The favourites' names in the order the dock shows them, and as favorite-apps has them.
  static QStringList shown() {
    QStringList names;
    for (const GnomeDesktop::Button& b : gnome_->buttons())
      if (b.name != "Trash") names << b.name;
    return names;
  }
  static QStringList written() {
    QStringList names;
    for (QString id : gnome_->favorites()) names << gnome_->nameOf(id.remove(".desktop"));
    return names;
  }
  // The dock shows what favorite-apps holds, and holds on to it for a while: a misplaced icon
  // shows up after the dock's rebuild.
  static ::testing::AssertionResult showsWhatIsWritten(const QStringList& want) {
    bool ok = Desktop::waitFor([&] { return written() == want && shown() == want; }, 10s);
    if (ok) {
      QThread::msleep(1500);
      ok = shown() == want;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "favorite-apps " << written().join(' ').toStdString() << ", the dock shows "
           << shown().join(' ').toStdString() << ", wanted " << want.join(' ').toStdString();
  }

  static inline GnomeDesktop* gnome_ = nullptr;
  static inline QString missing_;
};

}  // namespace

TEST_F(DashToDockSortE2E, TheDockShowsTheOrderWrittenAfterSortAndAfterUndo) {
  const QPoint sortButton(60, 255);
  const QPoint undoButton(215, 255);
  Desktop& d = gnome_->desktop();
  QStringList original, originalNames;
  for (const auto& [app, categories] : apps()) {
    original << app.id + ".desktop";
    originalNames << app.name;
  }
  ASSERT_TRUE(gnome_->setFavorites(original));
  ASSERT_TRUE(showsWhatIsWritten(originalNames));
  gnome_->startKestrelle({"console"});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 10s));
  const QRect item = *d.windowGeometry("kestrelle-status");
  auto openPanel = [&] {
    std::optional<QRect> panel = d.windowGeometry("kestrelle-panel");
    if (!panel) click(d, item.center());
    Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s);
    return panel;
  };

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::optional<QRect> panel = openPanel();
    ASSERT_TRUE(panel);
    click(d, panel->topLeft() + sortButton);
    EXPECT_TRUE(
        showsWhatIsWritten({"Browser", "Chrome", "Email", "Chat", "Music", "Game", "Console"}));
    panel = openPanel();
    ASSERT_TRUE(panel);
    click(d, panel->topLeft() + undoButton);
    EXPECT_TRUE(showsWhatIsWritten(originalNames));
    EXPECT_TRUE(Desktop::waitFor([&] { return gnome_->favorites() == original; }, 5s));
  }
}

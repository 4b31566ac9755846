// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A Dock that hides itself, with the real programs: the lines leave with it and come back centred
// on their gaps as it slides in, moved by the Dock's own window events (the poll is slowed to a
// minute, so it cannot be what moves them, however long a loaded machine makes the waits).
#include <gtest/gtest.h>

#include <QDir>
#include <QThread>
#include <QVariantMap>

#include "desktop.h"
#include "dock_tiles.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";
const QString kApp = "org.kestrelle.Kestrelle";

class SlowPoll {
 public:
  SlowPoll() { qputenv("KESTRELLE_TEST_POLL_MS", "60000"); }
  ~SlowPoll() { qunsetenv("KESTRELLE_TEST_POLL_MS"); }
};

void save(const Desktop& d, const QString& name) {
  saveShot(d.screenshot(), name);
}

// Every line of `keys` shown, each centred on its gap as the Dock reports it now.
bool linesOnTheirGaps(const Desktop& d, const QStringList& keys) {
  const auto items = d.listDock();
  for (const QString& key : keys) {
    const auto window = d.windowGeometry("kestrelle-line " + key);
    if (!window) return false;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].key != key) continue;
      const double center = (items[i].frame.right() + items[i + 1].frame.left()) / 2;
      const double middle = items[i].frame.center().y();
      if (std::abs(window->x() + window->width() / 2.0 - center) > 1 ||
          std::abs(window->y() + window->height() / 2.0 - middle) > 1)
        return false;
    }
  }
  return true;
}

bool dockOffScreen(const Desktop& d) {
  const auto items = d.listDock();
  return !items.empty() && items.front().frame.top() >= 900;
}

TEST(AutoHideE2E, LinesLeaveWithTheDockAndComeBackOnTheirGaps) {
  SlowPoll slow;
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  d.env().writeDomainFile("com.apple.dock",
                          QVariantMap{{"persistent-apps", QVariantList{dock_tiles::app("Mail"),
                                                                       dock_tiles::app("Safari"),
                                                                       dock_tiles::app("Notes")}},
                                      {"tilesize", qlonglong(48)},
                                      {"autohide", true}});
  d.env().writeDomainFile(
      kApp, QVariantMap{{"lineAfter", QStringList{kMail, kSafari}}, {"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.xdotool({"mousemove", "720", "400"});
  d.startDock();
  d.startApp();

  // Hidden at the start: no line stands over the empty edge. The status item shows once the app
  // has read the Dock, which a cold first start on a busy machine can take seconds to do.
  ASSERT_TRUE(Desktop::waitFor([&] { return dockOffScreen(d); }, 3s));
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); },
                               Desktop::appStart));
  QThread::msleep(500);
  EXPECT_TRUE(d.visibleTitles("kestrelle-line ").isEmpty());

  // The pointer at the bottom edge brings the Dock in; halfway, and then in place.
  d.xdotool({"mousemove", "720", "899"});
  QThread::msleep(120);
  save(d, "autohide-sliding-in.png");
  ASSERT_TRUE(Desktop::waitFor([&] { return linesOnTheirGaps(d, {kMail, kSafari}); }, 5s));
  save(d, "autohide-shown.png");

  // The pointer away: the Dock slides off and the lines go with it, long before the next poll.
  d.xdotool({"mousemove", "720", "400"});
  QThread::msleep(500);
  save(d, "autohide-sliding-out.png");
  ASSERT_TRUE(Desktop::waitFor([&] { return dockOffScreen(d); }, 5s));
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").isEmpty(); }, 5s));
  save(d, "autohide-hidden.png");

  // And back once more.
  d.xdotool({"mousemove", "300", "899"});
  EXPECT_TRUE(Desktop::waitFor([&] { return linesOnTheirGaps(d, {kMail, kSafari}); }, 5s));
}

}  // namespace

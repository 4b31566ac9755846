// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting Cinnamon's pinned apps from Kestrelle's panel, opened from its icon in Cinnamon's tray,
// as a user does it, on the suite's shared shell.
#include <gtest/gtest.h>

#include <QThread>

#include "cinnamon_e2e.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

// Where the panel's Sort and Undo buttons stand from its top-left corner.
const QPoint kSortButton(60, 255);
const QPoint kUndoButton(215, 255);

QStringList ids(const QStringList& apps) {
  QStringList out;
  for (const QString& app : apps) out << app + ".desktop";
  return out;
}

}  // namespace

// A window is open whose app is not pinned, so the panel shows its button after the pinned ones:
// Sort groups the pinned apps by kind in the applet's list and on the panel, the running app's
// button keeps its place after them, and a line stands in the gap after each group but the last.
// Undo puts back the exact list, the lines there were, and the applet's file byte for byte.
TEST_F(CinnamonE2E, SortGroupsThePinnedAppsAndUndoPutsBackTheExactList) {
  const QStringList before = ids({"mail", "web", "files", "term", "notes"});
  ASSERT_EQ(c().pinnedInFile(), before) << "a test before this one left the pins changed";
  const QByteArray file = c().settingsBytes();
  c().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, Desktop::appStart, &why)) << why.toStdString();
  ASSERT_TRUE(c().openWindow());
  ASSERT_TRUE(Desktop::waitFor([&] { return c().buttons().size() > 5; }, 10s));
  const QString running = c().buttons().back().app;
  ASSERT_FALSE(before.contains(running));
  const auto shown = [&] {
    QStringList order;
    for (const kestrelle::Cinnamon::Button& b : c().buttons()) order << b.app;
    return order;
  };

  // Kestrelle's icon in the tray, on Cinnamon's panel at the screen's bottom.
  std::optional<QRect> icon;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return (icon = d().appWindowGeometry("Kestrelle")) && icon->top() >= 900 - 40; }, 10s))
      << "no icon of Kestrelle's in Cinnamon's tray";
  const auto press = [&](QPoint button) {
    std::optional<QRect> panel = d().appWindowGeometry("kestrelle-panel");
    if (!panel)
      d().xdotool({"mousemove", QString::number(icon->center().x()),
                   QString::number(icon->center().y()), "sleep", "0.1", "click", "1"});
    if (!Desktop::waitFor([&] { return bool(panel = d().appWindowGeometry("kestrelle-panel")); },
                          3s))
      return false;
    const QPoint at = panel->topLeft() + button;
    d().xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
                 "click", "1"});
    return true;
  };

  ASSERT_TRUE(press(kSortButton)) << "one click on the icon opened no panel";
  const QStringList grouped = ids({"web", "mail", "notes", "files", "term"});
  EXPECT_TRUE(Desktop::waitFor([&] { return c().pinnedInFile() == grouped; }, 10s))
      << c().pinnedInFile().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return shown() == grouped + QStringList{running}; }, 10s))
      << "the panel shows " << shown().join(' ').toStdString();
  const QStringList groupEnds{"web", "mail", "notes", "files"};
  EXPECT_TRUE(centred(groupEnds, 10s, &why)) << why.toStdString();
  QStringList keys;
  for (const QString& app : groupEnds) keys << c().desktopFile(app);
  keys.sort();
  EXPECT_EQ(c().storedLines(), keys);
  QThread::msleep(300);
  saveShot(d().screenshot(), "cinnamon-sorted.png");

  ASSERT_TRUE(press(kUndoButton)) << "the panel did not open again";
  EXPECT_TRUE(Desktop::waitFor([&] { return c().pinnedInFile() == before; }, 10s))
      << c().pinnedInFile().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return shown() == before + QStringList{running}; }, 10s))
      << "the panel shows " << shown().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return c().storedLines() == QStringList{c().desktopFile("mail")}; }, 5s))
      << c().storedLines().join(' ').toStdString();
  EXPECT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  EXPECT_EQ(c().settingsBytes(), file) << "the applet's file differs from the one before the sort";
  saveShot(d().screenshot(), "cinnamon-sort-undone.png");
  c().closeWindow();

  // The pins as they were, for a test after this one, whatever failed above.
  if (c().pinnedInFile() != before) {
    for (const QString& id : before) c().unpin(QString(id).remove(".desktop"));
    for (const QString& id : before) c().pin(QString(id).remove(".desktop"));
  }
}

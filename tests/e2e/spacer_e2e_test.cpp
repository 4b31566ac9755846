// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Managed spacers with the real programs: a crowded line gets a spacer tile in the Dock's own
// list, the Dock restarts once, and the line moves into the spacer's room.
#include <gtest/gtest.h>

#include <QSet>
#include <QVariantMap>
#include <cmath>
#include <csignal>
#include <thread>

#include "desktop.h"
#include "dock_tiles.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";

QVariantMap userSpacer() {
  return {{"tile-type", "spacer-tile"}, {"tile-data", QVariantMap{}}, {"GUID", qlonglong(77)}};
}

QStringList tileTypes(const QVariant& domain) {
  QStringList types;
  for (const QVariant& t : domain.toMap().value("persistent-apps").toList()) {
    const QVariantMap tile = t.toMap();
    const QString label = tile["tile-data"].toMap()["file-label"].toString();
    types << (label.isEmpty() ? tile["tile-type"].toString() : label);
  }
  return types;
}

// Distinct Dock pids seen while polling for a while: how many Docks ran in that time.
QSet<qint64> docksSeenFor(const Desktop& d, std::chrono::milliseconds span) {
  QSet<qint64> pids;
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    if (const qint64 pid = d.dockPid(); pid > 1) pids.insert(pid);
    std::this_thread::sleep_for(25ms);
  }
  return pids;
}

TEST(SpacersE2E, ACrowdedLineGetsASpacerAndLosesItWhenIconsGrow) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok());
  d.env().writeDomainFile(
      "com.apple.dock",
      QVariantMap{
          {"persistent-apps", QVariantList{dock_tiles::app("Mail"), dock_tiles::app("Safari"),
                                           userSpacer(), dock_tiles::app("Notes")}},
          {"tilesize", qlonglong(24)}});
  d.env().writeDomainFile("org.kestrelle.Kestrelle",
                          QVariantMap{{"lineAfter", QStringList{kMail}}, {"lineThickness", 1.0}});
  d.dockCommand({"--privacy", "grant", "org.kestrelle.Kestrelle"});
  d.startDock();
  const qint64 firstDock = d.dockPid();
  d.startApp();

  ASSERT_TRUE(Desktop::waitFor(
      [&] { return tileTypes(d.env().readDomainFile("com.apple.dock")).size() == 5; },
      Desktop::appStart));
  EXPECT_EQ(tileTypes(d.env().readDomainFile("com.apple.dock")),
            (QStringList{"Mail", "small-spacer-tile", "Safari", "spacer-tile", "Notes"}));

  // One restart: the first Dock is gone and exactly one other follows it.
  QSet<qint64> docks = docksSeenFor(d, 2500ms);
  docks.remove(firstDock);
  docks.remove(0);
  EXPECT_EQ(docks.size(), 1u);

  // The line stands in the middle of the spacer's frame.
  std::optional<Desktop::Item> spacer;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const auto items = d.listDock();
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
          if (items[i].key == kMail && items[i + 1].subrole == "AXSpacerDockItem") {
            spacer = items[i + 1];
            return true;
          }
        }
        return false;
      },
      3s));
  EXPECT_NEAR(spacer->frame.width(), 12, 0.5);
  std::optional<QRect> g;
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        g = d.windowGeometry("kestrelle-line " + kMail);
        return g && std::abs(g->x() + g->width() / 2.0 - spacer->frame.center().x()) <= 1;
      },
      3s));

  // Bigger icons leave room: the managed spacer goes, the user's own stays.
  QVariantMap dock = d.env().readDomainFile("com.apple.dock").toMap();
  dock["tilesize"] = qlonglong(64);
  d.env().writeDomainFile("com.apple.dock", dock);
  ASSERT_TRUE(d.signalDock(SIGTERM));
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        return tileTypes(d.env().readDomainFile("com.apple.dock")) ==
               QStringList{"Mail", "Safari", "spacer-tile", "Notes"};
      },
      5s));
  const QVariantMap own = d.env().readDomainFile("org.kestrelle.Kestrelle").toMap();
  EXPECT_EQ(own.value("managedSpacers").toList(), QVariantList{});
}

}  // namespace

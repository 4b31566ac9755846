// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// Checks the Dash-to-Dock suites share, on GNOME's X11 session and on its Wayland one.
#include <gtest/gtest.h>

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "gnome_rig.h"
#include "shots.h"

// The button frames as a failure's message shows them.
inline std::string framesOf(const std::vector<GnomeDesktop::Button>& buttons) {
  std::string out;
  for (const GnomeDesktop::Button& b : buttons) {
    out += QStringLiteral("\n  %1 at %2,%3 %4x%5")
               .arg(b.name)
               .arg(b.frame.x())
               .arg(b.frame.y())
               .arg(b.frame.width())
               .arg(b.frame.height())
               .toStdString();
  }
  return out;
}

// The line after the app `id` stands on every one of `docks` docks (one per monitor), its middle
// within a pixel of the boundary after the app's button along the dock; `why` tells what was
// found otherwise. Bottom docks.
inline bool onEveryDock(GnomeDesktop& gnome, const QString& id, std::size_t docks,
                        std::string* why) {
  std::vector<double> want, got;
  for (const std::vector<GnomeDesktop::Button>& dock : gnome.docks()) {
    for (std::size_t i = 0; i + 1 < dock.size(); ++i)
      if (dock[i].name == gnome.nameOf(id))
        want.push_back((dock[i].frame.x() + dock[i].frame.width() + dock[i + 1].frame.x()) / 2.0);
  }
  const QString title = "kestrelle-line " + gnome.desktopFile(id);
  for (const Desktop::Window& w : gnome.desktop().visibleWindows())
    if (w.title == title) got.push_back(QRectF(w.geometry).center().x());
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  bool ok = want.size() == docks && got.size() == docks;
  for (std::size_t i = 0; ok && i < docks; ++i) ok = std::abs(got[i] - want[i]) <= 1;
  if (!ok && why)
    *why = "boundaries after " + id.toStdString() + " " + ::testing::PrintToString(want) +
           ", lines " + ::testing::PrintToString(got);
  return ok;
}

// Waits until `count` docks (one per monitor) show every starting favourite.
inline ::testing::AssertionResult docksShow(GnomeDesktop& gnome, std::size_t count) {
  const std::size_t apps = GnomeDesktop::defaultApps().size();
  std::vector<std::vector<GnomeDesktop::Button>> docks;
  const bool shown = Desktop::waitFor(
      [&] {
        docks = gnome.docks();
        return docks.size() == count && std::all_of(docks.begin(), docks.end(), [&](const auto& d) {
                 return d.size() >= apps;
               });
      },
      std::chrono::seconds(20));
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "docks: " << docks.size();
}

// The buttons of the dock furthest right.
inline std::vector<GnomeDesktop::Button> rightmostDock(const GnomeDesktop& gnome) {
  std::vector<GnomeDesktop::Button> right;
  for (const std::vector<GnomeDesktop::Button>& dock : gnome.docks())
    if (right.empty() || dock.front().frame.left() > right.front().frame.left()) right = dock;
  return right;
}

// The dock as the rig starts it: at the bottom with 48-pixel icons, the starting favourites and
// Trash, its geometry as the dock itself gives it on every release.
inline bool dockAtRest(const GnomeDesktop& gnome) {
  const std::vector<GnomeDesktop::Button> now = gnome.buttons();
  return now.size() == std::size_t(GnomeDesktop::defaultApps().size() + 1) &&
         now.front().name == GnomeDesktop::defaultApps().front().name &&
         gnome.dockRests(now, true, 48);
}

// The shared shell ready for the next test: started again if a test left it stopped, its settings
// reset, and the dock back where `atRest` says it starts.
inline ::testing::AssertionResult readyForTest(GnomeDesktop& gnome,
                                               const std::function<bool()>& atRest) {
  if (!gnome.shellRunning() && !gnome.startShell())
    return ::testing::AssertionFailure() << gnome.shellLog().toStdString();
  if (!gnome.resetSettings()) return ::testing::AssertionFailure() << "settings not reset";
  if (!Desktop::waitFor(atRest, std::chrono::seconds(10)))
    return ::testing::AssertionFailure()
           << "the dock did not come back to the bottom:" << framesOf(gnome.buttons())
           << "\nthe shell's log ends:\n"
           << gnome.shellLog().toStdString();
  return ::testing::AssertionSuccess();
}

struct DockPhase {
  const char* position;  // Dash-to-Dock's dock-position: BOTTOM, LEFT
  int size;              // dash-max-icon-size
};

// For each phase: the dock moved and sized so, the lines after these apps (Kestrelle already
// running) stand centred on the boundaries after their buttons; a screenshot of each phase named
// "<prefix>-<position>-<size>.png".
inline void expectLinesOnBoundaries(GnomeDesktop& gnome, const QStringList& ids,
                                    std::initializer_list<DockPhase> phases,
                                    const QString& shotPrefix) {
  using namespace std::chrono_literals;
  for (const DockPhase& phase : phases) {
    SCOPED_TRACE(::testing::Message() << phase.position << ' ' << phase.size);
    ASSERT_TRUE(gnome.setDock("dock-position", QStringLiteral("'%1'").arg(phase.position)));
    ASSERT_TRUE(gnome.setDock("dash-max-icon-size", QString::number(phase.size)));
    const bool alongX = QLatin1String(phase.position) == QLatin1String("BOTTOM");
    // The dock laid out for this phase (the last phase's lines would pass until it moved): at
    // the bottom its buttons side by side, at the left one above the other, its icons of the
    // size asked.
    const bool laidOut =
        Desktop::waitFor([&] { return gnome.dockRests(gnome.buttons(), alongX, phase.size); }, 10s);
    ASSERT_TRUE(laidOut) << framesOf(gnome.buttons());
    QString why;
    std::vector<QPointF> offsets;
    EXPECT_TRUE(
        Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why, &offsets); }, 10s))
        << why.toStdString() << framesOf(gnome.buttons());
    // The figures for a person comparing releases: how far each line stands off its gap.
    QStringList figures;
    for (const QPointF& o : offsets) figures << QStringLiteral("%1/%2").arg(o.x()).arg(o.y());
    std::printf("%s %d: lines off their gaps by %s px (along/across)\n", phase.position, phase.size,
                qPrintable(figures.join(QLatin1String(", "))));
    saveShot(gnome.screenshot(), QStringLiteral("%1-%2-%3.png")
                                     .arg(shotPrefix, QLatin1String(phase.position).toString())
                                     .arg(phase.size)
                                     .toLower());
  }
}

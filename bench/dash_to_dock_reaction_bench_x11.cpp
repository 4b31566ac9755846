// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time on GNOME Shell's Dash-to-Dock: how long after a change to the dock's settings the
// line windows stand at their new frames. On the end-to-end tests' GNOME session (a private Xvfb,
// session and system bus), with a dock of 12 favourites at the bottom and 4 lines, the rounds take
// turns: a 13th app pinned first (every icon moves) and unpinned again, and the icon size changed
// from 48 to 40 pixels and back. The change is timed when its write has been made (gsettings has
// returned: dconf has told its listeners), the lines' frames as this client's X connection
// receives them; after each round the lines are checked to stand on the new gaps.
//
// The shell animates the dock into its new shape, and announces neither its start nor its end:
// the same changes are then made with Kestrelle stopped and the dock read over the accessibility
// bus back to back, to tell how much of the reaction is the dock's own animation.
//
//   dash_to_dock_reaction_bench_x11 [rounds]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include "dash_to_dock_bench.h"
#include "gnome_rig.h"
#include "platform/atspi/atspi_reply.h"
#include "platform/dashtodock/atspi_dock_client.h"
#include "window_watch.h"

using bench::Clock;
using bench::dockAtRest;
using bench::Figures;
using bench::load;
using bench::msSince;
using bench::Seen;
using bench::Watcher;
using kestrelle::Atspi::DockClient;

namespace {

constexpr int kApps = 12;
const int kLineApps[] = {2, 5, 8, 10};

struct Change {
  const char* name;
  bool (*apply)(GnomeDesktop&, int round);
};

bool pin(GnomeDesktop& g, int round) {
  QStringList favourites;
  for (int i = 1; i <= kApps; ++i) favourites << QStringLiteral("app%1.desktop").arg(i);
  if (round % 2 == 0) favourites.prepend("extra.desktop");
  return g.setFavorites(favourites);
}

bool iconSize(GnomeDesktop& g, int round) {
  return g.setDock("dash-max-icon-size", round % 2 == 0 ? "40" : "48");
}

// A change and its undo, each timed: pin, unpin, smaller, larger.
const Change kChanges[] = {
    {"pin   ", pin}, {"unpin ", pin}, {"size40", iconSize}, {"size48", iconSize}};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QString missing;
  if (!GnomeDesktop::available(&missing)) {
    std::printf("skipped: %s not installed\n", qPrintable(missing));
    return 0;
  }

  QList<GnomeDesktop::App> apps;
  for (int i = 1; i <= kApps; ++i)
    apps.append({QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i)});
  GnomeDesktop g(apps);
  if (!g.ok()) {
    std::fprintf(stderr, "no display or no session bus\n");
    return 1;
  }
  g.addApp({"extra", "Extra"}, "Utility;");
  if (!g.startShell()) {
    std::fprintf(stderr, "GNOME Shell's dock did not show:\n%s\n", qPrintable(g.shellLog()));
    return 1;
  }
  std::printf("shell up in %lld ms | load %.2f\n", g.lastStartMs(), load());
  QStringList lineIds;
  for (int i : kLineApps) lineIds << QStringLiteral("app%1").arg(i);

  xcb_connection_t* c = xcb_connect(qPrintable(g.environment().value("DISPLAY")), nullptr);
  if (xcb_connection_has_error(c)) return 1;
  std::map<QByteArray, Figures> reaction;
  {
    Watcher watcher(c);
    const auto pump = [] { QCoreApplication::processEvents(); };
    g.startKestrelle(lineIds);
    watcher.follow(std::chrono::milliseconds(2000), std::chrono::seconds(30), pump);
    const auto shown = [&watcher] {
      int n = 0;
      for (const Seen* s : watcher.windows(true)) n += s->mapped ? 1 : 0;
      return n;
    };
    if (shown() != int(std::size(kLineApps))) {
      std::fprintf(stderr, "expected %zu line windows, saw %d\n", std::size(kLineApps), shown());
      return 1;
    }

    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < std::size(kChanges); ++k) {
        const Change& change = kChanges[k];
        // A random pause, so the rounds never fall into step with a timer of Kestrelle's.
        QThread::msleep(QRandomGenerator::global()->bounded(500));
        std::map<QByteArray, QRect> before;
        for (const Seen* s : watcher.windows(true))
          if (s->mapped) before[s->name] = s->frame;
        if (!change.apply(g, int(k))) {
          std::fprintf(stderr, "cannot write the change %s\n", change.name);
          return 1;
        }
        const Clock::time_point written = Clock::now();
        // Quiet for longer than any timer of Kestrelle's, so that nothing under way is cut off.
        watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);

        Clock::time_point placed{};
        int moved = 0;
        for (const Seen* s : watcher.windows(true)) {
          if (s->changed > written) placed = std::max(placed, s->changed);
          if (s->mapped && s->frame != before[s->name]) ++moved;
        }
        QString why;
        const bool centred = g.centredOnBoundaries(lineIds, &why);
        if (shown() != int(std::size(kLineApps)) || moved != shown() || !centred) {
          std::fprintf(stderr, "round %d %s: the lines did not follow (%d of %d moved) %s\n",
                       round + 1, change.name, moved, shown(), qPrintable(why));
          continue;
        }
        const double ms = msSince(written, placed);
        reaction[change.name].all.push_back(ms);
        reaction["all"].all.push_back(ms);
        std::printf("round %d %s: lines placed %6.1f ms after the write | load %.2f\n", round + 1,
                    change.name, ms, load());
      }
    }
  }
  xcb_disconnect(c);
  g.stopKestrelle();

  // The dock alone: the same changes, read back to back over the accessibility bus.
  std::map<QByteArray, Figures> rest;
  {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                       "GetAddress"),
        QDBus::Block, 2000);
    const std::optional<QString> address = kestrelle::Atspi::decodeAddress(reply.arguments());
    if (!address) {
      std::fprintf(stderr, "no accessibility bus\n");
      return 1;
    }
    DockClient client(DockClient::connectTo(*address));
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < std::size(kChanges); ++k) {
        const Change& change = kChanges[k];
        QThread::msleep(QRandomGenerator::global()->bounded(500));
        dockAtRest(client, std::chrono::milliseconds(300), std::chrono::seconds(3));
        if (!change.apply(g, int(k))) return 1;
        const Clock::time_point written = Clock::now();
        const std::optional<Clock::time_point> at =
            dockAtRest(client, std::chrono::milliseconds(1000), std::chrono::seconds(10));
        if (!at) continue;
        const double ms = msSince(written, *at);
        rest[change.name].all.push_back(ms);
        rest["all"].all.push_back(ms);
        std::printf("round %d %s: dock at rest %6.1f ms after the write | load %.2f\n", round + 1,
                    change.name, ms, load());
      }
    }
  }

  if (reaction["all"].all.empty()) return 1;
  for (const auto& [name, f] : reaction) {
    const Figures& r = rest[name];
    std::printf("dash-to-dock reaction %s: median %.1f ms, min %.1f ms, max %.1f ms over %zu",
                name.constData(), f.median(), f.min(), f.max(), f.all.size());
    if (!r.all.empty())
      std::printf(" | the dock at rest: median %.1f ms, min %.1f, max %.1f over %zu", r.median(),
                  r.min(), r.max(), r.all.size());
    std::printf(" | load %.2f\n", load());
  }
  return 0;
}

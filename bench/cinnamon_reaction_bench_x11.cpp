// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time on Cinnamon's panel: how long after a pin change the line windows stand at their
// new frames, and how long one Eval read of the panel takes. On the end-to-end tests' Cinnamon
// session (a private Xvfb, session and system bus), with 8 pinned apps on a bottom panel 40 px high
// and 3 lines, each round: the first app unpinned (every button after it moves a place), pinned
// again (it comes last, untimed: no line moves), and dragged back to the first place with the
// pointer (every button moves back). An unpin is timed when the applet's Eval returned, a drag
// when the button was let go; the lines' frames as this client's X connection receives them.
//
// The read: the host's own Eval client, 200 reads back to back, each timed from the call to the
// decoded answer in the event loop.
//
//   cinnamon_reaction_bench_x11 [rounds]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <xcb/xcb.h>

#include "cinnamon_rig.h"
#include "platform/cinnamon/cinnamon_eval.h"
#include "window_watch.h"

using bench::Clock;
using bench::Seen;
using bench::Watcher;

namespace {

constexpr int kApps = 8;
const int kLineApps[] = {2, 4, 6};

struct Figures {
  std::vector<double> all;
  double at(double q) const {
    std::vector<double> s = all;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, std::size_t(q * double(s.size())))];
  }
  double median() const { return at(0.5); }
};

double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QString missing;
  if (!CinnamonDesktop::available(&missing)) {
    std::printf("skipped: %s not installed\n", qPrintable(missing));
    return 0;
  }
  QList<CinnamonDesktop::App> apps;
  for (int i = 1; i <= kApps; ++i)
    apps.append({QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i), "Utility;"});
  CinnamonDesktop c(apps);
  if (!c.ok() || !c.setPanel("bottom", 40) || !c.startShell()) {
    std::fprintf(stderr, "Cinnamon did not come up:\n%s\n", qPrintable(c.shellLog()));
    return 1;
  }
  std::printf("Cinnamon up in %lld ms\n", c.lastStartMs());

  // One Eval read, as the host makes it, of a shell at rest (it fades its panel in and loads
  // its applets' icons for a second or two after its start).
  QThread::sleep(3);
  Figures reads;
  {
    kestrelle::Cinnamon::EvalClient client(
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "bench"));
    for (int i = 0; i < 200; ++i) {
      QElapsedTimer clock;
      clock.start();
      bool done = false;
      bool ok = false;
      client.read(1000, [&](kestrelle::Cinnamon::EvalClient::Result r) {
        done = true;
        ok = r.kind == kestrelle::Cinnamon::EvalClient::Result::Kind::Lists;
      });
      while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (ok) reads.all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
  }
  if (reads.all.empty()) return 1;
  std::printf("cinnamon eval read: median %.2f ms, p90 %.2f ms, max %.2f ms over %zu\n",
              reads.median(), reads.at(0.9), reads.at(1.0), reads.all.size());

  QStringList lineIds;
  for (int i : kLineApps) lineIds << QStringLiteral("app%1").arg(i);
  xcb_connection_t* x =
      xcb_connect(qPrintable(c.desktop().environment().value("DISPLAY")), nullptr);
  if (xcb_connection_has_error(x)) return 1;
  std::map<QByteArray, Figures> reaction;
  {
    Watcher watcher(x);
    const auto pump = [] { QCoreApplication::processEvents(); };
    c.startKestrelle(lineIds);
    watcher.follow(std::chrono::milliseconds(2000), std::chrono::seconds(30), pump);
    // Times one change: from its end until the last line window that moved stands still.
    const auto timed = [&](const char* what, int round, const std::function<bool()>& change) {
      std::map<QByteArray, QRect> before;
      for (const Seen* s : watcher.windows(true))
        if (s->mapped) before[s->name] = s->frame;
      if (!change()) return false;
      const Clock::time_point done = Clock::now();
      watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);
      Clock::time_point placed{};
      int moved = 0;
      for (const Seen* s : watcher.windows(true)) {
        if (s->changed > done) placed = std::max(placed, s->changed);
        if (s->mapped && s->frame != before[s->name]) ++moved;
      }
      QString why;
      if (moved == 0 || !c.centredInGaps(lineIds, &why)) {
        std::fprintf(stderr, "round %d %s: the lines did not follow (%d moved) %s\n", round + 1,
                     what, moved, qPrintable(why));
        return true;
      }
      const double ms = msSince(done, placed);
      reaction[what].all.push_back(ms);
      reaction["all"].all.push_back(ms);
      std::printf("round %d %s: lines placed %6.1f ms after the change\n", round + 1, what, ms);
      return true;
    };
    for (int round = 0; round < rounds; ++round) {
      QThread::msleep(QRandomGenerator::global()->bounded(500));
      if (!timed("unpin", round, [&] { return c.unpin("app1"); })) return 1;
      if (!c.pin("app1")) return 1;
      watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);
      QThread::msleep(QRandomGenerator::global()->bounded(500));
      timed("drag ", round, [&] {
        c.drag("app1", "app2");
        return true;
      });
    }
  }
  xcb_disconnect(x);
  if (reaction["all"].all.empty()) return 1;
  for (const auto& [name, f] : reaction)
    std::printf("cinnamon reaction %s: median %.1f ms, max %.1f ms over %zu\n", name.constData(),
                f.median(), f.at(1.0), f.all.size());
  return 0;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time on Dash-to-Dock's slides: how long after the focused window is moved over the
// dock's place (auto-hide and intellihide on, so the dock slides away) the line windows are gone,
// and after it is moved off (the dock slides back) how long until they stand on their gaps again.
// On the end-to-end tests' GNOME session (a private Xvfb, session and system bus, GNOME Shell on
// X11), with a dock of 12 favourites at the bottom, running apps not shown, and 4 lines. The times
// run from the move (xdotool asked for it) to the lines' last map or unmap as this client's X
// connection receives it.
//
// The dock itself takes a while to slide (a delay, then its animation): the same slides are then
// made with Kestrelle stopped and the dock read over the accessibility bus back to back, to tell
// how much of the reaction is the dock's own.
//
//   dash_to_dock_slide_bench_x11 [rounds]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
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

// A plain X window, opened away from the dock and focused as the shell maps it; moved over the
// dock's place it slides the dock away (intellihide), moved off it lets it back. No button comes
// or goes, so nothing on the accessibility bus tells of the slides.
std::unique_ptr<QProcess> openWindow(const GnomeDesktop& g) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(g.environment());
  p->setStandardErrorFile(QProcess::nullDevice());
  p->start("xmessage", {"-name", "over-the-dock", "-geometry", "600x200+420+200", "-title",
                        "over-the-dock", "moved"});
  return p->waitForStarted(5000) ? std::move(p) : nullptr;
}

void moveWindow(GnomeDesktop& g, bool overDock) {
  // By its instance name: mutter 44 and later give its frame, a window of mutter-x11-frames, the
  // same title.
  g.desktop().xdotool({"search", "--sync", "--classname", "^over-the-dock$", "windowmove", "%@",
                       "420", overDock ? "650" : "200"});
}

void print(const char* what, std::map<QByteArray, Figures>& figures,
           std::map<QByteArray, Figures>& dock) {
  for (const auto& [name, f] : figures) {
    if (f.all.empty()) continue;
    std::printf("dash-to-dock %s %s: median %.1f ms, min %.1f ms, max %.1f ms over %zu", what,
                name.constData(), f.median(), f.min(), f.max(), f.all.size());
    const Figures& r = dock[name];
    if (!r.all.empty())
      std::printf(" | the dock at rest: median %.1f ms, min %.1f, max %.1f over %zu", r.median(),
                  r.min(), r.max(), r.all.size());
    std::printf(" | load %.2f\n", load());
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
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
  if (!g.setDock("dock-fixed", "false") || !g.setDock("autohide", "true") ||
      !g.setDock("intellihide", "true") || !g.setDock("show-running", "false")) {
    std::fprintf(stderr, "cannot set Dash-to-Dock's settings\n");
    return 1;
  }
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
  std::unique_ptr<QProcess> window;
  {
    Watcher watcher(c);
    const auto pump = [] { QCoreApplication::processEvents(); };
    window = openWindow(g);
    if (!window) return 1;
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
    // The last map or unmap of a line after `from`.
    const auto lastLine = [&watcher](Clock::time_point from) {
      Clock::time_point at{};
      for (const Seen* s : watcher.windows(true))
        if (s->changed > from) at = std::max(at, s->changed);
      return at;
    };

    for (int round = 0; round < rounds; ++round) {
      // A random pause, so the rounds never fall into step with a timer of Kestrelle's.
      QThread::msleep(QRandomGenerator::global()->bounded(600));
      const Clock::time_point covered = Clock::now();
      moveWindow(g, true);
      // Quiet for longer than any timer of Kestrelle's, so that nothing under way is cut off.
      watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);
      if (shown() != 0) {
        std::fprintf(stderr, "round %d: %d lines stayed over the hidden dock\n", round + 1,
                     shown());
      } else {
        const double ms = msSince(covered, lastLine(covered));
        reaction["hide"].all.push_back(ms);
        std::printf("round %d hide: lines gone %6.1f ms after the window | load %.2f\n", round + 1,
                    ms, load());
      }

      QThread::msleep(QRandomGenerator::global()->bounded(600));
      const Clock::time_point closed = Clock::now();
      moveWindow(g, false);
      watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);
      QString why;
      if (shown() != int(std::size(kLineApps)) || !g.centredOnBoundaries(lineIds, &why)) {
        std::fprintf(stderr, "round %d: the lines did not come back (%d shown) %s\n", round + 1,
                     shown(), qPrintable(why));
      } else {
        const double ms = msSince(closed, lastLine(closed));
        reaction["show"].all.push_back(ms);
        std::printf("round %d show: lines placed %6.1f ms after the window closed | load %.2f\n",
                    round + 1, ms, load());
      }
    }
  }
  xcb_disconnect(c);
  g.stopKestrelle();

  // The dock alone: the same slides, read back to back over the accessibility bus.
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
      for (const char* name : {"hide", "show"}) {
        QThread::msleep(QRandomGenerator::global()->bounded(600));
        dockAtRest(client, std::chrono::milliseconds(300), std::chrono::seconds(3));
        const Clock::time_point at = Clock::now();
        moveWindow(g, name[0] == 'h');
        const std::optional<Clock::time_point> still =
            dockAtRest(client, std::chrono::milliseconds(1000), std::chrono::seconds(10));
        if (!still) continue;
        const double ms = msSince(at, *still);
        rest[name].all.push_back(ms);
        std::printf("round %d %s: dock at rest %6.1f ms after the window | load %.2f\n", round + 1,
                    name, ms, load());
      }
    }
  }

  window->kill();
  window->waitForFinished(5000);
  if (reaction["hide"].all.empty() && reaction["show"].all.empty()) return 1;
  print("slide", reaction, rest);
  return 0;
}

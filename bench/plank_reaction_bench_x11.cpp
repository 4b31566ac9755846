// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time on the real Plank: how long after Plank announces a change (its `Changed` signal,
// here for a launcher added or removed over D-Bus) the line windows stand at their new frames. On
// a private Xvfb and session bus, with a centred Plank of 20 launchers and 6 lines, a 21st
// launcher is added and removed again and again: each time every icon moves by half a slot, and
// so does every line. `Changed` is timed as this client receives it, and every frame change of a
// line window as this client's X connection receives it. Prints each round and the median.
//
//   plank_reaction_bench_x11 [rounds]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <xcb/xcb.h>

#include "plank_desktop.h"
#include "settings/paths.h"
#include "window_watch.h"

using bench::Clock;
using bench::Seen;
using bench::Watcher;

namespace {

constexpr int kApps = 20;
const int kLineApps[] = {2, 5, 8, 11, 14, 17};
const char kService[] = "net.launchpad.plank";
const char kPath[] = "/net/launchpad/plank/dock1";
const char kInterface[] = "net.launchpad.plank.Items";

}  // namespace

// When Plank's `Changed` signals arrive.
class ChangedClock : public QObject {
  Q_OBJECT

 public:
  std::vector<Clock::time_point> times;

 public slots:
  void changed() { times.push_back(Clock::now()); }
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  qunsetenv("QT_QPA_PLATFORMTHEME");

  QList<PlankDesktop::App> apps;
  for (int i = 1; i <= kApps; ++i) apps.append({QStringLiteral("idle%1").arg(i), QString()});
  PlankDesktop plank(PlankDesktop::Icons::RedSquares, apps);
  if (!plank.ok()) {
    std::fprintf(stderr, "no display or no session bus\n");
    return 1;
  }
  for (const auto& [key, value] : {std::pair{"hide-mode", "'none'"},
                                   {"zoom-enabled", "false"},
                                   {"position", "'bottom'"},
                                   {"icon-size", "48"}}) {
    if (!plank.set(key, value)) {
      std::fprintf(stderr, "cannot set Plank's %s\n", key);
      return 1;
    }
  }
  QDBusConnection bus = plank.bus();
  ChangedClock changed;
  bus.connect(kService, kPath, kInterface, "Changed", &changed, SLOT(changed()));
  plank.startPlank();
  for (int i = 0; i < 100 && !bus.interface()->isServiceRegistered(kService); ++i)
    QThread::msleep(100);

  Desktop& d = plank.desktop();
  QStringList lines;
  for (int i : kLineApps) lines.append(plank.desktopFile(QStringLiteral("idle%1").arg(i)));
  d.env().writeDomainFile(kestrelle::kBundleIdentifier,
                          QVariantMap{{"lineAfter", lines}, {"welcomeShown", true}});
  const QString extra = plank.desktopFile("extra");
  d.env().writeRawFile(extra, "[Desktop Entry]\nType=Application\nName=extra\nExec=/bin/true\n");

  xcb_connection_t* c = xcb_connect(qPrintable(d.environment().value("DISPLAY")), nullptr);
  if (xcb_connection_has_error(c)) return 1;
  {
    Watcher watcher(c);
    const auto pump = [] { QCoreApplication::processEvents(); };
    d.startApp();
    watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(15), pump);
    // Shown ones only: while Plank starts, a line's window may go and come back as another.
    const auto shownLines = [&watcher] {
      std::size_t n = 0;
      for (const Seen* s : watcher.windows(true)) n += s->mapped ? 1 : 0;
      return n;
    };
    if (shownLines() != std::size(kLineApps)) {
      std::fprintf(stderr, "expected %zu line windows, saw %zu\n", std::size(kLineApps),
                   shownLines());
      return 1;
    }

    std::vector<double> reactions;
    for (int round = 0; round < rounds; ++round) {
      // A random pause, so the rounds never fall into step with a timer of the agent's.
      QThread::msleep(QRandomGenerator::global()->bounded(500));
      std::map<QByteArray, QRect> before;
      for (const Seen* s : watcher.windows(true))
        if (s->mapped) before[s->name] = s->frame;
      const bool add = round % 2 == 0;
      QDBusMessage call =
          QDBusMessage::createMethodCall(kService, kPath, kInterface, add ? "Add" : "Remove");
      call.setArguments({"file://" + extra});
      changed.times.clear();
      const Clock::time_point asked = Clock::now();
      if (bus.call(call, QDBus::Block, 5000).type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "round %d: Plank refused %s\n", round + 1, add ? "Add" : "Remove");
        return 1;
      }
      // Quiet for longer than any timer of the agent's, so that nothing under way is cut off.
      watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);

      Clock::time_point linesPlaced{};
      int moved = 0;
      int shown = 0;
      for (const Seen* s : watcher.windows(true)) {
        if (s->mapped) ++shown;
        if (s->changed > asked) linesPlaced = std::max(linesPlaced, s->changed);
        if (s->mapped && s->frame != before[s->name]) ++moved;
      }
      if (changed.times.empty() || shown != int(std::size(kLineApps)) ||
          moved != int(std::size(kLineApps)) || linesPlaced < changed.times.front()) {
        std::fprintf(stderr, "round %d: no Changed or the lines did not follow (%d of %d moved)\n",
                     round + 1, moved, shown);
        continue;
      }
      const double ms =
          std::chrono::duration<double, std::milli>(linesPlaced - changed.times.front()).count();
      reactions.push_back(ms);
      std::printf("round %2d (%s): %6.1f ms, %zu Changed\n", round + 1, add ? "add   " : "remove",
                  ms, changed.times.size());
    }
    xcb_disconnect(c);

    if (reactions.empty()) return 1;
    std::vector<double> sorted = reactions;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2
                              ? sorted[sorted.size() / 2]
                              : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    double load[3] = {};
    if (::getloadavg(load, 3) < 0) load[0] = -1;
    std::printf(
        "plank reaction: median %.1f ms, min %.1f ms, max %.1f ms over %zu rounds | load %.2f\n",
        median, sorted.front(), sorted.back(), sorted.size(), load[0]);
  }
  return 0;
}

#include "plank_reaction_bench_x11.moc"

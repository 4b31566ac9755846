// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time on KDE Plasma's Icons-only Task Manager: how long after a change of the panel the
// line windows stand at their new frames. On the end-to-end tests' Plasma session (kwin_x11 and
// plasmashell on a private Xvfb and session bus), a bottom panel with four launchers and lines
// after two of them; the rounds take turns: a fifth launcher added first (every cell moves) and
// removed again through Plasma's scripting, and the panel's thickness changed from 44 to 64 and
// back. A change is timed from the script's return, the lines' frames as this client's X
// connection receives them. Then the panel is read back to back with the host's own reader over
// the accessibility bus: how long one read takes and how many calls it makes.
//
//   plasma_reaction_bench_x11 [rounds]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <xcb/xcb.h>

#include "dash_to_dock_bench.h"
#include "plasma_rig.h"
#include "platform/atspi/atspi_bus.h"
#include "platform/atspi/atspi_reply.h"
#include "platform/plasma/shell_reader.h"
#include "window_watch.h"

using bench::Clock;
using bench::Figures;
using bench::load;
using bench::msSince;
using bench::Seen;
using bench::Watcher;

namespace {

const QStringList kFour = {"test-red", "test-green", "test-blue", "test-gold"};

struct Change {
  const char* name;
  bool (*apply)(PlasmaDesktop&);
};
const Change kChanges[] = {
    {"add   ",
     [](PlasmaDesktop& p) {
       return p.setLaunchers({"test-plum", "test-red", "test-green", "test-blue", "test-gold"});
     }},
    {"remove", [](PlasmaDesktop& p) { return p.setLaunchers(kFour); }},
    {"size64", [](PlasmaDesktop& p) { return p.setThickness(64); }},
    {"size44", [](PlasmaDesktop& p) { return p.setThickness(44); }}};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QString missing;
  if (!PlasmaDesktop::available(&missing)) {
    std::printf("skipped: %s not installed\n", qPrintable(missing));
    return 0;
  }
  PlasmaDesktop p;
  p.setPanel(PlasmaDesktop::Edge::Bottom, 44, kFour);
  if (!p.ok() || !p.startShell()) {
    std::fprintf(stderr, "plasmashell's panel did not show:\n%s\n", qPrintable(p.shellLog()));
    return 1;
  }
  const QStringList lineIds = {"test-red", "test-blue"};
  xcb_connection_t* c = xcb_connect(qPrintable(p.environment().value("DISPLAY")), nullptr);
  if (xcb_connection_has_error(c)) return 1;
  std::map<QByteArray, Figures> reaction;
  {
    Watcher watcher(c);
    const auto pump = [] { QCoreApplication::processEvents(); };
    p.startKestrelle(lineIds);
    watcher.follow(std::chrono::milliseconds(2000), std::chrono::seconds(30), pump);
    for (int round = 0; round < rounds; ++round) {
      for (const Change& change : kChanges) {
        QThread::msleep(QRandomGenerator::global()->bounded(500));
        std::map<QByteArray, QRect> before;
        for (const Seen* s : watcher.windows(true))
          if (s->mapped) before[s->name] = s->frame;
        if (!change.apply(p)) {
          std::fprintf(stderr, "the change %s failed\n", change.name);
          return 1;
        }
        const Clock::time_point written = Clock::now();
        watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10), pump);
        Clock::time_point placed{};
        int moved = 0;
        for (const Seen* s : watcher.windows(true)) {
          if (s->changed > written) placed = std::max(placed, s->changed);
          if (s->mapped && s->frame != before[s->name]) ++moved;
        }
        QString why;
        if (moved != int(lineIds.size()) || !p.centredOnBoundaries(lineIds, &why)) {
          std::fprintf(stderr, "round %d %s: the lines did not follow (%d moved) %s\n", round + 1,
                       change.name, moved, qPrintable(why));
          continue;
        }
        const double ms = msSince(written, placed);
        reaction[change.name].all.push_back(ms);
        reaction["all"].all.push_back(ms);
        std::printf("round %d %s: lines placed %6.1f ms after the change | load %.2f\n", round + 1,
                    change.name, ms, load());
      }
    }
  }
  xcb_disconnect(c);
  p.stopKestrelle();

  // The reader alone, back to back.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
      QDBus::Block, 2000);
  const std::optional<QString> address = kestrelle::Atspi::decodeAddress(reply.arguments());
  if (!address) return 1;
  kestrelle::Plasma::ShellReader reader(kestrelle::Atspi::BusLink::connectTo(*address));
  Figures readMs;
  Figures calls;
  for (int i = 0; i < 21; ++i) {
    const quint64 before = reader.callCount();
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    // An event loop of its own that ends with the read: a loop that sleeps between its looks
    // would add its sleeps to every round trip.
    QEventLoop loop;
    reader.startRead(2000, [&](kestrelle::Plasma::ShellReader::Result r) {
      ok = r.kind == kestrelle::Plasma::ShellReader::Result::Kind::Panels;
      loop.quit();
    });
    loop.exec();
    // The first read also finds plasmashell among the bus's applications.
    if (!ok || i == 0) continue;
    readMs.all.push_back(double(clock.nsecsElapsed()) / 1e6);
    calls.all.push_back(double(reader.callCount() - before));
  }
  if (reaction["all"].all.empty() || readMs.all.empty()) return 1;
  for (const auto& [name, f] : reaction)
    std::printf("plasma reaction %s: median %.1f ms, min %.1f ms, max %.1f ms over %zu\n",
                name.constData(), f.median(), f.min(), f.max(), f.all.size());
  std::printf("plasma read: median %.1f ms, min %.1f, max %.1f, %.0f calls, over %zu | load %.2f\n",
              readMs.median(), readMs.min(), readMs.max(), calls.median(), readMs.all.size(),
              load());
  return 0;
}

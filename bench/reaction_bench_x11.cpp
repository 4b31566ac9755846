// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Reaction time, end to end with the real programs: how long after the Dock's window settles at a
// new size the line windows stand at their new frames. On a private Xvfb, with a Dock of 20 apps
// and 6 lines, the Dock is restarted at another tile size again and again; every map, unmap and
// frame change of the Dock's window and of the line windows is timed as this client receives it.
// Prints each round and the median.
//
//   reaction_bench_x11 [rounds]        KESTRELLE_APP=path/to/kestrelle to measure another build
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <csignal>

#include "window_watch.h"

namespace {

using bench::Clock;
using bench::Seen;
using bench::Watcher;
constexpr int kApps = 20;
// Each entry should give one line window, and the size of this array is the count every round is
// checked against. The numbers are those dockDomain() gives its apps, so they must stay within 1
// to kApps.
const int kLineApps[] = {2, 5, 8, 11, 14, 17};

// Opening with WriteOnly truncates, so a shorter text leaves no tail of the old one. The file is
// flushed and closed on return, so the caller can restart the Dock right afterwards.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QByteArray dockDomain(int tilesize) {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>persistent-apps</key><array>";
  for (int i = 1; i <= kApps; ++i) {
    xml +=
        "<dict><key>tile-type</key><string>file-tile</string><key>tile-data</key><dict>"
        "<key>file-label</key><string>Bench App " +
        QByteArray::number(i) +
        "</string><key>file-data</key><dict><key>_CFURLString</key>"
        "<string>file:///Applications/Bench%20App%20" +
        QByteArray::number(i) + ".app/</string></dict></dict></dict>";
  }
  xml += "</array><key>tilesize</key><integer>" + QByteArray::number(tilesize) +
         "</integer></dict></plist>\n";
  return xml;
}

QByteArray ownDomain() {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>welcomeShown</key><true/><key>lineAfter</key><array>";
  for (int i : kLineApps)
    xml += "<string>/Applications/Bench App " + QByteArray::number(i) + ".app</string>";
  xml += "</array></dict></plist>\n";
  return xml;
}

std::optional<int> startXvfb(QProcess& xvfb) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  // The child inherits the pipe's write end, where Xvfb reports the display number it picked. Our
  // own copy is closed next, so an Xvfb that dies early gives end of file instead of the full
  // ten-second wait.
  xvfb.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0", "1440x900x24",
                      "-nolisten", "tcp"});
  ::close(fds[1]);
  char buffer[16] = {};
  pollfd p{fds[0], POLLIN, 0};
  // A read of 0 bytes is end of file and counts as failure. The last byte of the zeroed buffer is
  // never written, so atoi() finds a terminator: "99\n" gives 99.
  const bool ready = ::poll(&p, 1, 10000) > 0 && ::read(fds[0], buffer, sizeof buffer - 1) > 0;
  ::close(fds[0]);
  if (!ready) return std::nullopt;
  return std::atoi(buffer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // An argument of 0, or one that is not a number, leaves atoi() as 0 and is raised to one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const QString kestrelle = qEnvironmentVariable("KESTRELLE_APP", KESTRELLE_BIN);

  QTemporaryDir root;
  // Child processes inherit these variables, so they must be set before the first QProcess starts.
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const QString dir = root.path() + '/' + var;
    QDir().mkpath(dir);
    qputenv(var, QFile::encodeName(dir));
  }
  QFile::setPermissions(root.path() + "/XDG_RUNTIME_DIR",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("KESTRELLE_SIM_ROOT", QFile::encodeName(root.path() + "/sim-root"));
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  qunsetenv("KESTRELLE_FORCE_EDIT");
  const QString prefs = root.path() + "/XDG_CONFIG_HOME/kestrelle/Preferences";
  QDir().mkpath(prefs);
  writeFile(prefs + "/com.apple.dock.plist", dockDomain(48));
  writeFile(prefs + "/org.kestrelle.Kestrelle.plist", ownDomain());

  QProcess xvfb;
  const std::optional<int> display = startXvfb(xvfb);
  if (!display) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  // Set only once the server has reported its number; xcb_connect() below and the programs started
  // later all read it.
  qputenv("DISPLAY", ":" + QByteArray::number(*display));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  // The X server reports only what happens after the watcher has selected the events, so it must
  // exist before the Dock and the agent open windows.
  Watcher watcher(c);

  QProcess::execute(KESTRELLE_DOCK_BIN, {"--privacy", "grant", "org.kestrelle.Kestrelle"});
  QProcess dock;
  QProcess agent;
  dock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dock.start(KESTRELLE_DOCK_BIN, {});
  QThread::msleep(1500);
  agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  agent.start(kestrelle, {});
  watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(15));
  if (watcher.windows(true).size() != std::size(kLineApps)) {
    std::fprintf(stderr, "expected %zu line windows, saw %zu\n", std::size(kLineApps),
                 watcher.windows(true).size());
    return 1;
  }

  std::vector<double> reactions;
  for (int round = 0; round < rounds; ++round) {
    // A random pause, so the rounds never fall into step with the agent's poll.
    QThread::msleep(QRandomGenerator::global()->bounded(500));
    // Written before the signal, so the restarted Dock finds it. Round 0 writes 56 against the
    // initial 48, round 1 writes 48 again, so every round is a real change of size.
    writeFile(prefs + "/com.apple.dock.plist", dockDomain(round % 2 ? 48 : 56));
    QFile pidFile(root.path() + "/XDG_RUNTIME_DIR/kestrelle-dock.pid");
    const qint64 pid =
        pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
    // A missing or unreadable pid file gives 0, and kill() with 0 or a negative number would
    // signal whole process groups, so nothing below 2 is let through.
    if (pid <= 1 || ::kill(pid_t(pid), SIGTERM) != 0) {
      std::fprintf(stderr, "no Dock to restart\n");
      return 1;
    }
    const Clock::time_point asked = Clock::now();
    // Quiet for longer than the poll, so that nothing still under way is cut off.
    watcher.follow(std::chrono::milliseconds(1500), std::chrono::seconds(10));

    Clock::time_point dockSettled{};
    // The watcher keeps windows that are gone, so the old Dock's window is still listed; its unmap
    // clears `mapped`, which leaves it out here.
    for (const Seen* s : watcher.windows(false)) {
      if (s->mapped && s->changed > asked) dockSettled = std::max(dockSettled, s->changed);
    }
    Clock::time_point linesPlaced{};
    int shown = 0;
    for (const Seen* s : watcher.windows(true)) {
      if (s->mapped) ++shown;
      if (s->changed > asked) linesPlaced = std::max(linesPlaced, s->changed);
    }
    // A default time point means that no change was seen. If no line moved, linesPlaced is still
    // that default and falls below dockSettled, so such a round is dropped rather than entering
    // the median.
    if (dockSettled == Clock::time_point{} || linesPlaced < dockSettled ||
        shown != int(std::size(kLineApps))) {
      std::fprintf(stderr, "round %d: the Dock or its lines did not settle (%d lines shown)\n",
                   round + 1, shown);
      continue;
    }
    const double ms = std::chrono::duration<double, std::milli>(linesPlaced - dockSettled).count();
    reactions.push_back(ms);
    std::printf("round %2d: %6.1f ms\n", round + 1, ms);
  }

  // Clients stop before the server they draw on, and all of them before `root` removes the
  // directories they use.
  agent.terminate();
  agent.waitForFinished(3000);
  dock.terminate();
  dock.waitForFinished(3000);
  xcb_disconnect(c);
  xvfb.terminate();
  xvfb.waitForFinished(3000);

  if (reactions.empty()) return 1;
  std::vector<double> sorted = reactions;
  std::sort(sorted.begin(), sorted.end());
  // With 15 rounds this is element 7; with 14 it is the mean of elements 6 and 7. The check for an
  // empty list above keeps the indexes valid.
  const double median = sorted.size() % 2
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  double load[3] = {};
  // If the load cannot be read, the summary shows -1.00 in its place.
  if (::getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("reaction: median %.1f ms, min %.1f ms, max %.1f ms over %zu rounds | load %.2f\n",
              median, sorted.front(), sorted.back(), sorted.size(), load[0]);
  return 0;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "ax_server.h"
#include "ax_tree.h"
#include "dock_model.h"
#include "dock_window.h"
#include "platform/dock_process.h"
#include "seed.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "signal_pipe.h"
#include "supervisor.h"

namespace kestrelle::simdock {
namespace {

// Runs one Dock from start to exit. Preferences become a DockConfig, the window lays that out, and
// its entries and frames are copied into the AxTree from which the AxServer answers clients. Only
// another running Dock stops the start; a socket that cannot be opened is retried on a timer while
// the window is already up. Everything lives on the stack of runDockProcess and is connected
// through Qt signals, so the order of declaration there is also the order of dependence.
constexpr int kListenRetryMs = 2000;

// Another Dock answers on the socket or has a live pid: this one must not take over its socket.
bool anotherDockRuns() {
  if (const std::optional<pid_t> pid = DockProcess::runningPid()) {
    std::fprintf(stderr, "kestrelle-dock: a Dock is already running (pid %d)\n", int(*pid));
    return true;
  }
  // Finds a Dock that has no pid on record, which can happen because failing to write the pid file
  // is not fatal.
  QLocalSocket probe;
  probe.connectToServer(Paths::dockSocketPath());
  if (probe.waitForConnected(200)) {
    std::fprintf(stderr, "kestrelle-dock: a Dock already serves %s\n",
                 qPrintable(Paths::dockSocketPath()));
    return true;
  }
  return false;
}

void ensureRuntimeDir() {
  const QString dir = Paths::runtimeDir();
  if (QFileInfo::exists(dir)) return;
  // mkdir makes the last folder only and fails if its parent is missing. The mode of a folder that
  // already existed is left alone.
  if (QDir().mkdir(dir)) ::chmod(QFile::encodeName(dir).constData(), 0700);
}

std::vector<AxItem> axItems(const DockWindow& window) {
  std::vector<AxItem> items;
  const std::vector<DockEntry>& entries = window.entries();
  const std::vector<QRectF>& frames = window.layout().frames;
  // Entry i belongs to frame i; stopping at the shorter list keeps a mismatch from reading past
  // the end.
  for (std::size_t i = 0; i < entries.size() && i < frames.size(); ++i)
    items.push_back({entries[i].title, entries[i].subrole(), entries[i].url, frames[i]});
  return items;
}

}  // namespace

int runDockProcess(int argc, char** argv) {
  // The GTK platform theme makes an offscreen application exit.
  if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
    qunsetenv("QT_QPA_PLATFORMTHEME");
  QApplication app(argc, argv);
  // Property lists hold reals with a '.' whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);

  // Must precede the pid record and listen(), which deletes whatever socket file it finds.
  if (anotherDockRuns()) return kExitAlreadyRunning;

  // Seeding comes before the domain is read, so that the config below sees what was seeded.
  Seed::seedSimRoot();
  Seed::seedDockDomain();
  PrefsDomain& domain = Preferences::domain(QString::fromLatin1(kDockDomain));
  const DockConfig config = readDockConfig(domain.persistentDomain().value_or(QVariantMap()));

  ensureRuntimeDir();
  if (!DockProcess::recordThisProcess())
    std::fprintf(stderr, "kestrelle-dock: cannot write %s\n", qPrintable(Paths::dockPidPath()));

  AxTree tree(ax::Element(::getpid()), QRandomGenerator::system()->generate());
  DockWindow window(config);
  tree.setItems(axItems(window));
  QObject::connect(&window, &DockWindow::laidOut, [&] { tree.setItems(axItems(window)); });

  // Declared after the tree it holds by reference, and so destroyed before it.
  AxServer server(tree);
  QTimer listenRetry;
  listenRetry.setInterval(kListenRetryMs);
  QObject::connect(&listenRetry, &QTimer::timeout, [&] {
    // The folder may have gone since the last try, so it is made again if needed.
    ensureRuntimeDir();
    if (server.listen()) listenRetry.stop();
  });
  if (!server.listen()) {
    std::fprintf(stderr, "kestrelle-dock: cannot listen at %s; retrying\n",
                 qPrintable(Paths::dockSocketPath()));
    listenRetry.start();
  }

  SignalPipe termination;
  QObject::connect(&termination, &SignalPipe::terminationRequested, &app, &QCoreApplication::quit);

  window.show();
  const int code = app.exec();
  // The socket goes before the pid record. In the other order a new Dock could start in between,
  // and closing here could remove its socket file.
  server.close();
  DockProcess::forgetThisProcess();
  return code;
}

}  // namespace kestrelle::simdock

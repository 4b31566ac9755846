// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "temp_env.h"

// A private X display (Xvfb, optionally with xcompmgr) and a private simulated Mac in a temporary
// folder, on which the real kestrelle-dock and kestrelle run as a user would run them.
class Desktop {
 public:
  // `screen` is the virtual screen's size in pixels. Two monitors: Xorg with its dummy video
  // driver and two outputs of that size side by side, the left one primary (Xvfb gives Qt one
  // screen whatever its size).
  // `dummyDriver`: Xorg's dummy driver for one monitor too, whose mode has a refresh rate (Xvfb's
  // has none, and Cinnamon's window manager then takes no monitor configuration, nor its scale).
  explicit Desktop(bool compositor, QSize screen = QSize(1440, 900), int monitors = 1,
                   bool dummyDriver = false);
  // No X server of its own: the display comes later from a program that runs one (GNOME's
  // Wayland session starts XWayland), through useDisplay.
  struct NoServer {};
  explicit Desktop(NoServer) {}
  ~Desktop();

  bool ok() const { return display_ >= 0; }
  // The X display of another program's server, with the authority file its clients need
  // (empty: none).
  void useDisplay(int n, const QString& xauthority);
  int display() const { return display_; }
  QProcessEnvironment environment() const;
  TempEnv& env() { return env_; }

  void startDock();
  // fdLimit > 0: the app may hold at most that many descriptors, so that a test can use them up.
  // `args`: its command line (--dock ...); `variables`: its environment's additions.
  void startApp(int fdLimit = 0, const QStringList& args = {},
                const QProcessEnvironment& variables = {});
  bool appRunning() const;
  bool signalApp(int signal) const;
  // Ends the app by its pid (SIGTERM, SIGKILL after 5 s) and returns once every thread of it is
  // gone: a zombie leader whose other threads still exit holds the instance's socket, which the
  // next start would take for a running Kestrelle.
  void stopApp();
  // The running kestrelle's pid; 0 when none runs.
  qint64 appPid() const;

  // kestrelle-dock with arguments (--list, --privacy ...): its standard output, empty on failure.
  QString dockCommand(const QStringList& args, int* exitCode = nullptr) const;

  struct Item {
    QString key;
    QString subrole;
    QRectF frame;
  };
  std::vector<Item> listDock() const;
  std::optional<Item> item(const QString& key) const;
  // The same list as the overlay reads it, for the rules of core (gaps, orientation).
  std::vector<kestrelle::DockItem> dockItems() const;
  // The Dock process itself (not its supervisor), from its pid file; 0 when none provably runs.
  qint64 dockPid() const;
  // Signals that Dock process; false (and nothing sent) when no valid pid is known. Never signals
  // a process group.
  bool signalDock(int signal, qint64 pid = 0) const;

  // Geometry of the visible window with exactly this title, found with xdotool.
  std::optional<QRect> windowGeometry(const QString& title) const;
  // Geometry of the visible window of kestrelle with exactly this title, found by its class: a
  // window embedded in another program's (a tray icon) is not found by name.
  std::optional<QRect> appWindowGeometry(const QString& title) const;
  // The titles of the visible windows whose title starts with the prefix.
  QStringList visibleTitles(const QString& prefix) const;
  // The titles of the visible top-level windows in stacking order, top-most first (X keeps the
  // order of the root window's children; no window manager reorders them here).
  QStringList stackingTitles() const;
  struct Window {
    QString title;
    QRect geometry;
  };
  // Every visible window with its title and geometry, also those that xdotool's search by name
  // does not match (a tooltip, which has a title only through the application's name).
  std::vector<Window> visibleWindows() const;
  // Runs xrandr with these arguments on this display: true when it succeeded.
  bool xrandr(const QStringList& args) const;
  // The part of the first desktop that the bars leave free (_NET_WORKAREA), absent when none is
  // set.
  std::optional<QRect> workArea() const;
  // Drives the pointer and the keyboard as a user would: xdotool with these arguments.
  void xdotool(const QStringList& args) const;
  // Runs another kestrelle, with these arguments, to its end: its exit code, -1 when it did not
  // end in time.
  int launchAppAgain(int timeoutMs = 10000, const QStringList& args = {}) const;
  QImage screenshot() const;

  // Polls until the predicate holds or the timeout runs out.
  static bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
  // Ends each program newest first, each by its own pid: asked to quit, then killed if it will not.
  static void endNewestFirst(std::vector<std::unique_ptr<QProcess>>& programs);
  // How long a test waits for the app's first windows after `startApp`: a cold first start on a
  // busy machine loads Qt, its plugins and fonts for seconds. A bound only: the wait ends as soon
  // as the window shows.
  static constexpr std::chrono::seconds appStart{10};

 private:
  QProcess* launch(const QString& program, int fdLimit = 0, const QStringList& args = {},
                   const QProcessEnvironment& variables = {});
  // Starts the X server on display n: true once it listens.
  bool startServer(int n, QSize screen, int monitors, bool xorg);
  QRect geometryOf(const QString& windowId) const;
  QString run(const QString& program, const QStringList& args, int* exitCode = nullptr,
              int timeoutMs = 10000) const;

 public:
  // A program run in a desktop rig's own environment, at most 20 s: its standard output, and its
  // exit code (-1 when it crashed or did not end in time).
  static QString runIn(const QProcessEnvironment& env, const QString& program,
                       const QStringList& args, int* exitCode = nullptr);
  // The lines Kestrelle stored (the desktop files they follow), sorted.
  QStringList storedLines();

 private:
  TempEnv env_;
  int display_ = -1;
  QString xauthority_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  QProcess* app_ = nullptr;
};

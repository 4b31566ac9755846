// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "desktop.h"

// GNOME Shell with Dash-to-Dock as an X11 session on a Desktop's display: a private session bus
// (with the Desktop's folders and a home of its own, so that dconf and the accessibility bus it
// starts keep everything there), a second private bus standing in for the system bus that the
// shell asks for its seat, and test apps with red square icons pinned as the dock's favourites.
// The dock is read as the accessibility bus tells it, by scripts/lib/dock_buttons.py (pyatspi),
// the same reader the scripts use. Every process is ended by its pid.
// On GNOME's Wayland session the shell runs headless with a virtual monitor and no Xvfb: X
// clients, Kestrelle among them, reach the XWayland server it starts, and screenshots come from
// the shell itself (the X root under Wayland holds none of the shell's drawing).
class GnomeDesktop {
 public:
  enum class Session { X11, Wayland };
  // Whether the programs the session needs are installed: gnome-shell, Dash-to-Dock and the
  // system's Python with pyatspi (and XWayland for the Wayland session). A test skips without
  // them.
  static bool available(QString* missing = nullptr, Session session = Session::X11);

  // Desktop ids (file names without ".desktop") and names, in the favourites' order.
  struct App {
    QString id;
    QString name;
  };
  static const QList<App>& defaultApps();

  // On X11, `screen` is Xvfb's size in pixels; with more than one monitor it is each monitor's,
  // side by side on Xorg's dummy driver (see Desktop).
  explicit GnomeDesktop(const QList<App>& apps = defaultApps(), Session session = Session::X11,
                        QSize screen = QSize(1440, 900), int monitors = 1);
  ~GnomeDesktop();
  GnomeDesktop(const GnomeDesktop&) = delete;
  GnomeDesktop& operator=(const GnomeDesktop&) = delete;

  // The buses are up (and on X11 the display; on Wayland the display comes with the shell).
  bool ok() const {
    return (desktop_.ok() || wayland()) && !session_.isEmpty() && !system_.isEmpty();
  }
  bool wayland() const { return sessionType_ == Session::Wayland; }
  Desktop& desktop() { return desktop_; }
  QProcessEnvironment environment() const { return env_; }
  QString desktopFile(const QString& id) const;
  QStringList appIds() const;
  // One more app with a red icon (not pinned), its desktop entry in the given categories.
  void addApp(const App& app, const QString& categories);
  // Whether the app was launched (its command leaves a mark) since the last forgetLaunches().
  bool launched(const QString& id) const;
  void forgetLaunches() const;
  // The dock's button name of an app id ("mail" -> "Mail").
  QString nameOf(const QString& id) const;

  // Starts the shell with the settings as they are: true once the dock's buttons are on the
  // accessibility bus (and on Wayland XWayland answers). How long the last start took, in
  // milliseconds. On Wayland, `scale` is the virtual monitor's (logical scaling for 2).
  bool startShell(std::chrono::milliseconds timeout = std::chrono::seconds(90));
  // On Wayland: the virtual monitor's size in pixels for the next start (1440x900 unless set; a
  // scale of 2 needs twice that, the shell offering no scale that leaves less than 800x480).
  void setMonitor(QSize pixels) { monitor_ = pixels; }
  // On Wayland: how many such monitors, side by side, for the next start.
  void setMonitorCount(int count) { monitors_ = count; }
  // On Wayland: the monitor's scale from now on, logical (X windows enlarged with the rest) or
  // physical; takes effect at once through the shell's display configuration.
  bool setScale(int scale, bool logical = true);
  void stopShell();
  bool shellRunning() const;
  // The session mode the shell starts in from the next start (gnome-shell --mode=NAME), its mode
  // file looked for in `dataDir`/gnome-shell/modes before the system's folders.
  void setMode(const QString& mode, const QString& dataDir);
  // On X11: GNOME's settings daemon's XSETTINGS part, as a GNOME session runs it beside the
  // shell: it writes Xft.dpi (96 times the scaling-factor) to the root's resources, from which Qt
  // takes its device pixel ratio. True once Xft.dpi is there; ended with the rig.
  static QString xsettingsDaemon();
  bool startXSettings();
  qint64 lastStartMs() const { return lastStartMs_; }

  // The settings a test starts from: the dock fixed at the bottom with 48-pixel icons, no
  // intellihide or auto-hide, running apps shown, the overview not shown at start, the apps given
  // as favourites.
  bool resetSettings();
  // A key of Dash-to-Dock's settings, in gsettings' syntax.
  bool setDock(const QString& key, const QString& value) const;
  // org.gnome.shell favorite-apps, as desktop ids with ".desktop".
  bool setFavorites(const QStringList& desktopIds) const;
  QStringList favorites() const;
  // Any key of any schema, in gsettings' syntax.
  bool set(const QString& schema, const QString& key, const QString& value) const;
  QString get(const QString& schema, const QString& key) const;

  struct Button {
    QString name;
    QRect frame;
    QRect icon;  // the icon drawn inside (the smallest square below the button); empty if none
  };
  // The dock's showing buttons in its order, with their frames and icons as AT-SPI reports them
  // in screen pixels; empty when there is no dock.
  std::vector<Button> buttons() const;
  // The dock at rest at the screen's bottom (or left) edge with icons `iconPixels` wide: buttons
  // side by side (or one above the other), every icon of that size, and the dock's outer edge
  // within a few pixels of the screen's (as each version of Dash-to-Dock leaves it), read from
  // the dock itself rather than from one version's button sizes.
  bool dockRests(const std::vector<Button>& now, bool bottom, int iconPixels) const;
  // Every dock's buttons the same way, a dock per monitor where Dash-to-Dock's multi-monitor
  // setting is on, in the shell's order.
  std::vector<std::vector<Button>> docks() const;
  // The top bar's named menus (the app menu, tray icons, the system menu), left to right.
  std::vector<Button> topBarMenus() const;
  // The tree as recorded for the tests (JSON), empty when there is no dock.
  QByteArray recordedTree() const;

  // Kestrelle started past its welcome (or to it, with `welcome`) with lines stored after these
  // apps' desktop files (the keys), on Dash-to-Dock named (--dock dash-to-dock) or found by itself.
  void startKestrelle(const QStringList& lineIds, bool nameTheDock = true,
                      const QProcessEnvironment& variables = {}, bool welcome = false);
  void stopKestrelle();
  // Each line of these apps stands centred (±1 px) on the boundary between its button and the
  // next, as the accessibility bus reports them now; across the dock on the buttons' middle.
  // `offsets`, when given, gets each line's distance from the boundary along the dock and from
  // the icon's middle across it, in pixels.
  bool centredOnBoundaries(const QStringList& lineIds, QString* why = nullptr,
                           std::vector<QPointF>* offsets = nullptr) const;
  // The stored lines' keys, sorted.
  QStringList storedLines();
  QImage screenshot() const;
  // On Wayland: Alt held, a click at this point, Alt released, as the shell hears a user's input
  // (xdotool's reaches X windows past the shell). Started, not waited for: it takes about two
  // seconds, Alt held for most of them.
  std::unique_ptr<QProcess> startAltClick(QPoint at) const { return startClick(at, true); }
  // The same, with Alt or with no key held.
  std::unique_ptr<QProcess> startClick(QPoint at, bool withAlt) const;
  QString shellLog() const;

 private:
  // Buttons as the script prints them: name and frame, one a line.
  std::vector<Button> buttonsOf(const QStringList& script) const;
  QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const;
  void writeApp(const App& app, const QString& categories);
  QString launchMark(const QString& id) const;
  // XWayland's display and authority file, from the command line the shell started it with.
  bool findXWayland();

  Session sessionType_;
  Desktop desktop_;
  QString root_;
  QList<App> apps_;
  QSize screen_;        // on X11, each monitor's size in pixels
  QStringList pinned_;  // the favourites a test starts from
  QProcessEnvironment env_;
  QProcess sessionBus_;
  QProcess systemBus_;
  QString session_;
  QString system_;
  std::unique_ptr<QProcess> shell_;
  QProcess xsettings_;
  QString mode_;
  QString modeDataDir_;
  QSize monitor_{1440, 900};
  int monitors_ = 1;
  qint64 lastStartMs_ = 0;
};

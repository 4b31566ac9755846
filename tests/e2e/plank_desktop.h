// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "desktop.h"

// GIO's connection, declared here so that users need not include GIO (whose structures Qt's
// `signals` keyword would rename).
struct _GDBusConnection;

// Plank on a Desktop's display, on a private session bus started with the Desktop's folders (so
// the services the bus starts, dconf among them, write into them and never into the real home).
// Every process is ended by its pid.
class PlankDesktop {
 public:
  // A red square: a screenshot then shows exactly where Plank draws each icon. Themed: the icon
  // theme's pictures where it has them, for pictures a person looks at.
  enum class Icons { RedSquares, Themed };

  // Launchers, in Plank's order, each with an icon name of the freedesktop icon theme.
  struct App {
    QString name;
    QString iconName;
  };
  static const QList<App>& defaultApps();

  // The session around Plank: a bare display with xcompmgr (no window manager), or a window
  // manager with its panel as users run them, each inside this desktop's bus and folders.
  enum class Session {
    Xcompmgr,
    XfceComposited,  // xfwm4 with its compositor, xfce4-panel at the top
    Xfce,            // the same without a compositor
    XfceTray,        // xfwm4 with its compositor, a panel holding only its tray at the right end
    Openbox,         // openbox with tint2 at the top, no compositor
    Mutter,          // mutter as an X11 window manager, compositing
    Marco,           // MATE's window manager with its compositor
    Plasma,          // kwin_x11 with plasmashell's default panel at the bottom and its tray
  };
  static QString sessionName(Session session);

  // `monitors`: 2 for two monitors side by side (Xorg's dummy driver), the left one primary.
  explicit PlankDesktop(Icons icons = Icons::RedSquares, const QList<App>& apps = defaultApps(),
                        Session session = Session::Xcompmgr, int monitors = 1);
  explicit PlankDesktop(Session session, int monitors = 1)
      : PlankDesktop(Icons::RedSquares, defaultApps(), session, monitors) {}
  ~PlankDesktop();
  PlankDesktop(const PlankDesktop&) = delete;
  PlankDesktop& operator=(const PlankDesktop&) = delete;

  bool ok() const { return desktop_.ok() && !address_.isEmpty(); }
  Desktop& desktop() { return desktop_; }
  QProcessEnvironment environment() const { return env_; }
  QDBusConnection bus();
  QString desktopFile(const QString& app) const;
  QStringList apps() const;

  void startPlank();
  void stopPlank();
  // Kestrelle started past its welcome, with lines stored after these launchers when any.
  void startKestrelle(const QStringList& lines = {});
  // Kestrelle's status item once it shows; empty when it did not within `timeout`.
  std::optional<QRect> statusItem(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // A signal to Plank's own pid; false, with nothing sent, while Plank does not run.
  bool signalPlank(int signal);
  // A key of Plank's dock1 settings, in gsettings' syntax.
  bool set(const QString& key, const QString& value) const;
  // At the bottom with 48-pixel icons, hiding (gsettings' syntax, "'none'" or "'auto'") and
  // zooming as asked, whatever Plank's defaults become.
  bool atBottom(const QString& hideMode = QStringLiteral("'none'"), bool zoom = false) const;
  // The mapped window of class plank with the largest area: the dock (the others are a 10x10
  // helper and the tooltip).
  std::optional<QRect> dockWindow() const;

  // Starts a program on this desktop's display and bus; ended by its pid with the desktop. Its
  // standard error goes to `errorFile` when one is named.
  QProcess* startProgram(const QString& program, const QStringList& args,
                         const QString& errorFile = {});
  // A plain window of another program (ImageMagick's display showing a small blue picture),
  // placed by the window manager: its X window id, 0 when it did not show.
  qulonglong startPlainWindow();
  // Asks the window manager to make the window fullscreen or not.
  void setFullscreen(qulonglong window, bool on) const;
  // The session panel's bar (Xfce's), once it is mapped; empty without one.
  std::optional<QRect> panelBar() const;
  // What the session's window manager wrote to its standard error so far.
  QString sessionLog() const;
  // Runs a program to its end on this desktop: its standard output.
  QString run(const QString& program, const QStringList& args) const;

 private:
  void writeLaunchers(Icons icons);
  bool startSession(Session session);
  void endPrograms();

  Desktop desktop_;
  QList<App> apps_;
  QProcessEnvironment env_;
  QProcess bus_;
  QString address_;
  QProcess plank_;
  // The session's programs and those a test started, oldest first.
  std::vector<std::unique_ptr<QProcess>> programs_;
  QString wmLog_;
  _GDBusConnection* gio_ = nullptr;
};

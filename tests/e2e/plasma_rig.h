// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

#include "desktop.h"

// KDE Plasma 5 on a Desktop's display: kwin_x11 and plasmashell on a private session bus, with the
// Desktop's folders and a home of their own, one panel holding an Icons-only Task Manager whose
// launchers are test apps with square icons of one colour each, and a top panel without one.
// plasmashell exports its tree on the accessibility bus only with QT_LINUX_ACCESSIBILITY_ALWAYS_ON
// in its environment and the bus's address on the root window, both of which the rig gives it. The
// panel is read as the bus tells it, by scripts/lib/plasma_buttons.py (pyatspi). Every process is
// ended by its pid.
class PlasmaDesktop {
 public:
  // X11: kwin_x11 on the Desktop's Xvfb. Wayland: a nested kwin_wayland drawing into a window
  // on that Xvfb (so that its screenshots show the session), with XWayland, which Kestrelle and
  // xdotool reach; plasmashell a Wayland client.
  enum class Session { X11, Wayland };
  // Whether kwin (kwin_wayland and Xwayland for the Wayland session), plasmashell, dbus-daemon
  // and the system's Python with pyatspi are there.
  static bool available(QString* missing = nullptr, Session session = Session::X11);

  struct App {
    QString id;    // the desktop id without ".desktop"
    QString name;  // as the task manager names its button
    QString colour;
  };
  static const QList<App>& defaultApps();

  enum class Edge { Bottom, Left };
  explicit PlasmaDesktop(QSize screen = QSize(1440, 900), Session session = Session::X11);
  ~PlasmaDesktop();
  PlasmaDesktop(const PlasmaDesktop&) = delete;
  PlasmaDesktop& operator=(const PlasmaDesktop&) = delete;

  bool ok() const { return desktop_.ok() && !session_.isEmpty(); }
  bool wayland() const { return sessionType_ == Session::Wayland; }
  // The screen as the session draws it (under Wayland the X root of XWayland holds none of it).
  QImage screenshot() const;
  Desktop& desktop() { return desktop_; }
  QProcessEnvironment environment() const { return env_; }
  QString desktopFile(const QString& id) const;
  QString nameOf(const QString& id) const;
  QString appletsrc() const;
  // The app's desktop entry written again with this Categories= value.
  void setCategories(const QString& id, const QString& categories);

  // The panel as plasmashell starts with it next: its edge, its thickness and its launchers
  // (app ids).
  void setPanel(Edge edge, int thickness, const QStringList& launchers);
  // kwin_x11 (once) and plasmashell with the panel as set: true once the task manager's buttons
  // are on the accessibility bus, one per launcher. `scale`: QT_SCALE_FACTOR for plasmashell.
  bool startShell(std::chrono::milliseconds timeout = std::chrono::seconds(60), double scale = 1);
  void stopShell();
  // The panel as set, given to the running plasmashell through its scripting (its edge, its
  // thickness, its launchers) rather than by starting it again: true once the task manager's
  // buttons stand along that edge at that thickness, one per launcher. False where no
  // plasmashell of scale 1 runs, or it does not get there in time. A start of plasmashell is what
  // costs on a loaded machine, and what now and then leaves its tree off the accessibility bus.
  bool reshape(Edge edge, int thickness, const QStringList& launchers,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The task manager's launchers set live, as Plasma's own scripting does it (evaluateScript).
  bool setLaunchers(const QStringList& ids) const;
  // The same apps in another order: the task manager shows a list that only reorders its apps
  // once it has shown another set, so the empty list goes first, in a script of its own.
  bool reorderLaunchers(const QStringList& ids) const;
  // The panel's thickness set live through the same script.
  bool setThickness(int pixels) const;
  // The task manager's launchers= as plasmashell reads it back through its scripting, and the
  // line plasmashell saved in the appletsrc, as it stands in the file (empty when there is none).
  QStringList launchers() const;
  QByteArray savedLaunchers() const;

  struct Button {
    QString name;
    QRect frame;
  };
  // The task manager's buttons (those described as launching the app they are named after, and
  // the ones of the same size beside them) in the panel's order, in screen pixels.
  std::vector<Button> buttons() const;

  // Kestrelle started past its welcome with lines stored after these apps' desktop files.
  void startKestrelle(const QStringList& lineIds, const QStringList& args = {},
                      const QProcessEnvironment& variables = {});
  void stopKestrelle();
  // Each line of these apps stands centred (±1 px) on the boundary between its button and the
  // next, and across the panel on the buttons' middle, as the bus reports them now (in
  // plasmashell's logical pixels, times its scale for the screen's).
  bool centredOnBoundaries(const QStringList& lineIds, QString* why = nullptr) const;
  QStringList storedLines();
  QString shellLog() const;

 private:
  void writeApp(const App& app, const QString& categories = "Utility;");
  void writeAppletsrc();
  QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const;
  bool startKwin();
  QString script(const QString& js, int* exitCode = nullptr) const;

  Desktop desktop_;
  Session sessionType_ = Session::X11;
  QSize screen_;
  int xvfb_ = -1;  // the Xvfb that kwin_x11 manages, or that shows kwin_wayland's output
  QString root_;
  QList<App> apps_;
  QProcessEnvironment env_;
  QProcess sessionBus_;
  QString session_;
  QString address_;  // the accessibility bus's
  std::unique_ptr<QProcess> kwin_;
  std::unique_ptr<QProcess> shell_;
  Edge edge_ = Edge::Bottom;
  int thickness_ = 44;
  double scale_ = 1;
  QStringList launchers_;
};

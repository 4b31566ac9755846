// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QPoint>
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
#include "platform/cinnamon/cinnamon_reply.h"

// Cinnamon as a session on a Desktop's display: a private session bus (with the Desktop's folders
// and a home of its own, so that dconf and the services it starts keep everything there), a second
// private bus standing in for the system bus, and test apps with red square icons pinned to the
// panel's grouped window list, whose settings file is written before the shell first starts. The
// panel is read the way Cinnamon itself reports it, through Eval on the session bus. Every process
// is ended by its pid.
class CinnamonDesktop {
 public:
  // Whether cinnamon and the buses' tools are installed; a test skips without them.
  static bool available(QString* missing = nullptr);

  struct App {
    QString id;  // the desktop file's name without ".desktop"
    QString name;
    QString categories;  // the desktop entry's Categories=
  };
  // Five apps of five kinds, pinned in an order the sort changes.
  static const QList<App>& defaultApps();

  explicit CinnamonDesktop(const QList<App>& apps = defaultApps());
  ~CinnamonDesktop();
  CinnamonDesktop(const CinnamonDesktop&) = delete;
  CinnamonDesktop& operator=(const CinnamonDesktop&) = delete;

  bool ok() const { return desktop_.ok() && !session_.isEmpty() && !system_.isEmpty(); }
  Desktop& desktop() { return desktop_; }
  QString desktopFile(const QString& id) const;

  // The one panel on this edge ("bottom", "left") and this tall (or wide), from the next start or
  // at once while the shell runs.
  bool setPanel(const QString& edge, int size);
  // Starts the shell: true once the grouped window list shows every pinned app. How long the start
  // took, in milliseconds.
  bool startShell(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void stopShell();
  qint64 lastStartMs() const { return lastStartMs_; }

  // The grouped window lists as Cinnamon tells them now; absent when it does not answer.
  std::optional<std::vector<kestrelle::Cinnamon::WindowList>> lists() const;
  // The first list's shown buttons, in the panel's order.
  std::vector<kestrelle::Cinnamon::Button> buttons() const;
  // The app ids pinned in the applet's settings file, and the file's bytes.
  QStringList pinnedInFile() const;
  QByteArray settingsBytes() const;
  // Pins or unpins an app as the button's menu does (the applet's own functions).
  bool pin(const QString& id);
  bool unpin(const QString& id);
  // Drags the button of one app along the panel to stand on another's place, with the pointer as
  // a user would.
  void drag(const QString& id, const QString& ontoId);

  // A plain window of a program with no desktop entry (ImageMagick's display), which the window
  // list shows as a running app's button after the pinned ones; closed by its pid.
  bool openWindow();
  void closeWindow();
  // That window made fullscreen, or not, through the window manager.
  bool setFullscreen(bool on);

  // Kestrelle started past its welcome with lines after these apps' desktop files, on whatever
  // dock it finds (no --dock).
  void startKestrelle(const QStringList& lineIds);
  void stopKestrelle();
  // Each line of these apps stands centred (±1 px) in the gap between its button and the next
  // one, across the panel on the icon's middle. `why` says what does not.
  bool centredInGaps(const QStringList& lineIds, QString* why = nullptr) const;
  // The stored lines' keys, sorted.
  QStringList storedLines();
  QString shellLog() const;

 private:
  QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const;
  bool gsettings(const QString& key, const QString& value) const;
  bool eval(const QString& script, QString* result = nullptr) const;
  QString settingsFile() const;

  Desktop desktop_;
  QList<App> apps_;
  QString root_;
  QProcessEnvironment env_;
  QProcess sessionBus_;
  QProcess systemBus_;
  QString session_;
  QString system_;
  std::unique_ptr<QProcess> shell_;
  std::unique_ptr<QProcess> window_;
  std::optional<QDBusConnection> bus_;
  qint64 lastStartMs_ = 0;
};

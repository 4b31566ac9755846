// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace kestrelle::simdock {

// Exit code of a Dock that found another Dock already running.
inline constexpr int kExitAlreadyRunning = 3;

// Keeps one Dock process alive, as launchd does on a Mac: starts it, and starts it again shortly
// after it exits. A Dock that keeps failing right after launch is restarted with a growing pause.
class Supervisor : public QObject {
  Q_OBJECT
 public:
  Supervisor(QString program, QStringList arguments, QObject* parent = nullptr);

  void start();
  // Stops the Dock (SIGTERM, then SIGKILL if it lingers) and ends the event loop.
  void stop();

 private:
  void launch();
  void finished(int exitCode, QProcess::ExitStatus status);

  QString program_;
  QStringList arguments_;
  QProcess* child_;
  QElapsedTimer alive_;
  int pauseMs_;
  bool stopping_ = false;
};

}  // namespace kestrelle::simdock

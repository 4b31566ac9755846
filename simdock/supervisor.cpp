// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "supervisor.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include <sys/prctl.h>
#include <csignal>

namespace kestrelle::simdock {
namespace {

constexpr int kRelaunchPauseMs = 300;
constexpr int kLongestPauseMs = 5000;
// A Dock that failed sooner than this after its launch counts as failing to start.
constexpr qint64 kHealthyRunMs = 2000;

}  // namespace

Supervisor::Supervisor(QString program, QStringList arguments, QObject* parent)
    : QObject(parent),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      child_(new QProcess(this)),
      pauseMs_(kRelaunchPauseMs) {
  child_->setProcessChannelMode(QProcess::ForwardedChannels);
  child_->setInputChannelMode(QProcess::ForwardedInputChannel);
  // The Dock goes when its supervisor goes, even if the supervisor is killed outright.
  child_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  connect(child_, &QProcess::finished, this, &Supervisor::finished);
}

void Supervisor::start() {
  launch();
}

void Supervisor::launch() {
  if (stopping_ || child_->state() != QProcess::NotRunning) return;
  alive_.start();
  child_->start(program_, arguments_);
  if (!child_->waitForStarted(5000)) {
    std::fprintf(stderr, "kestrelle-dock: cannot start the Dock process\n");
    QCoreApplication::exit(1);
  }
}

void Supervisor::finished(int exitCode, QProcess::ExitStatus status) {
  if (stopping_) return;
  if (status == QProcess::NormalExit && exitCode == kExitAlreadyRunning) {
    std::fprintf(stderr, "kestrelle-dock: another Dock is already running\n");
    QCoreApplication::exit(1);
    return;
  }
  // A clean quit is a restart request; only failures back off.
  const bool clean = status == QProcess::NormalExit && exitCode == 0;
  if (clean || alive_.elapsed() >= kHealthyRunMs)
    pauseMs_ = kRelaunchPauseMs;
  else
    pauseMs_ = std::min(pauseMs_ * 2, kLongestPauseMs);
  QTimer::singleShot(clean ? kRelaunchPauseMs : pauseMs_, this, &Supervisor::launch);
}

void Supervisor::stop() {
  if (stopping_) return;
  stopping_ = true;
  if (child_->state() != QProcess::NotRunning) {
    child_->terminate();
    if (!child_->waitForFinished(3000)) {
      child_->kill();
      child_->waitForFinished(1000);
    }
  }
  QCoreApplication::quit();
}

}  // namespace kestrelle::simdock

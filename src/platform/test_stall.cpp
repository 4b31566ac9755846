// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/test_stall.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <array>
#include <csignal>

namespace kestrelle::TestStall {
namespace {

int wakeFd = -1;

void onSignal(int) {
  const char byte = 1;
  const ssize_t n = ::write(wakeFd, &byte, 1);
  (void)n;
}

}  // namespace

void installIfAsked() {
  const int ms = qEnvironmentVariableIntValue(variable);
  if (ms <= 0 || wakeFd >= 0) return;
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeFd = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = fds[0], ms] {
    char byte = 0;
    while (::read(fd, &byte, 1) > 0) {
    }
    // Busy as a call that does not come back would be: nothing of the event loop runs meanwhile.
    QThread::msleep(static_cast<unsigned long>(ms));
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace kestrelle::TestStall

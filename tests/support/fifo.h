// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QFile>
#include <QString>
#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a FIFO at the path (its folder must exist); false when it could not.
inline bool makeFifo(const QString& path) {
  QFile::remove(path);
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs work on a thread of its own and answers whether it came back within ms. When it did not,
// it is blocked on the FIFO at the path: the FIFO's writing end is opened and closed until the
// work comes back, so a failing test ends instead of hanging.
inline bool returnsWithoutBlocking(const QString& fifo, const std::function<void()>& work,
                                   int ms = 2000) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) return true;
  const QByteArray path = QFile::encodeName(fifo);
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

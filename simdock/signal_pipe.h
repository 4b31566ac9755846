// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kestrelle::simdock {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event loop, where it is safe
// to shut down cleanly. One per process.
class SignalPipe : public QObject {
  Q_OBJECT
 public:
  explicit SignalPipe(QObject* parent = nullptr);
  ~SignalPipe() override;

 signals:
  void terminationRequested(int signalNumber);

 private:
  void drain();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kestrelle::simdock

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running kestrelle per user session. The first process holds a lock in the runtime folder
// and listens on a private local socket there; a later launch hands over to it (which opens the
// settings panel, as launching a running app does) and exits.
namespace kestrelle {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Takes the lock when no other instance holds it. Needs no application object.
  SingleInstance();
  ~SingleInstance() override;

  bool isPrimary() const { return lockFd_ >= 0; }

  // Primary: listen for later launches. Needs the application's event loop.
  bool listen();

  // Secondary: asks the running instance to reopen. False when it could not be reached in time.
  static bool notifyPrimary(int timeoutMs = 3000);

  static QString lockPath();
  static QString socketPath();

 signals:
  void reopenRequested();

 private:
  void accept();

  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace kestrelle

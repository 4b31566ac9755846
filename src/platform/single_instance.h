#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class QSocketNotifier;

// One running kestrelle per user session. The first process binds a socket in the abstract
// namespace, named after the user and the runtime folder: the kernel lets only one process hold
// the name and drops it when that process dies, and there is no file for a cleaner of temporary
// folders to remove. A later launch connects to it and hands over (which opens the settings panel,
// as launching a running app does) and exits.
namespace kestrelle {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // A peer that has not sent its line by then is dropped.
  static constexpr int kPeerDeadlineMs = 1000;
  // At most this many peers are held at once; a newer one takes the place of the oldest.
  static constexpr int kMaxPeers = 8;

  enum class Role { primary, secondary, failed };

  // Takes the name when no other instance holds it. Needs no application object.
  SingleInstance();
  ~SingleInstance() override;

  Role role() const { return role_; }
  bool isPrimary() const { return role_ == Role::primary; }
  // Why the name could not be had, for Role::failed.
  const QString& error() const { return error_; }

  // Primary: starts answering later launches. Needs the application's event loop; connections
  // made before it wait in the kernel's queue.
  bool listen();

  // Secondary: asks the running instance to reopen. False, with the reason in *why, when it
  // could not be reached or did not answer in time.
  static bool notifyPrimary(int timeoutMs = 3000, QString* why = nullptr);

  // The socket's name in the abstract namespace, without the leading NUL.
  static QByteArray address();
  // A connected, non-blocking socket to the running instance, or -1. For the hand-over and for
  // tests that play a peer.
  static int connectToPrimary();

  int peerCount() const { return int(peers_.size()); }

 signals:
  void reopenRequested();

 private:
  struct Peer;
  void acceptPending();
  void readFrom(Peer* peer);
  void drop(Peer* peer);

  Role role_ = Role::failed;
  QString error_;
  int listenFd_ = -1;
  QSocketNotifier* acceptor_ = nullptr;
  std::vector<Peer*> peers_;  // oldest first
};

}  // namespace kestrelle

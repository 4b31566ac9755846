// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

#include <sys/types.h>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// One running kestrelle per user session. The first process listens on a socket in the user's
// runtime folder, which must be private (the user's own, closed to everyone else), so no other
// user can take the rendezvous or reach it; peers are checked to be the same user besides. A later
// launch connects to it and hands over its request (to open the settings panel, as launching a
// running app does, or to switch edit mode) and exits. A socket left by an instance that ended is
// taken over, and one that a cleaner removes is made again. Without a private folder there is no
// rendezvous: the launch runs on its own, and error() says why.
namespace kestrelle {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // A peer that has not sent its line by then is dropped.
  static constexpr int kPeerDeadlineMs = 1000;
  // At most this many peers are held at once; a newer one takes the place of the oldest.
  static constexpr int kMaxPeers = 8;

  enum class Role { primary, secondary, failed };
  // What a later launch asks of the running instance.
  enum class Request { reopen, edit };

  // Takes the rendezvous when no other instance holds it. Needs no application object.
  SingleInstance();
  ~SingleInstance() override;

  Role role() const { return role_; }
  bool isPrimary() const { return role_ == Role::primary; }
  // Why there is no rendezvous, for Role::failed.
  const QString& error() const { return error_; }

  // Primary: starts answering later launches and keeps the socket in place. Needs the
  // application's event loop; connections made before it wait in the kernel's queue.
  bool listen();

  // Secondary: asks the running instance to reopen, or to switch edit mode. False, with the reason
  // in *why, when it could not be reached or did not answer in time.
  static bool notifyPrimary(int timeoutMs = 3000, QString* why = nullptr,
                            Request request = Request::reopen);

  // Where the running instance listens: a socket in the runtime folder.
  static QString socketPath();
  // A connected, non-blocking socket to the running instance, or -1. For the hand-over and for
  // tests that play a peer.
  static int connectToPrimary();

  int peerCount() const { return int(peers_.size()); }

 signals:
  void reopenRequested();
  // A launch with --edit: edit mode on, or off when it is on.
  void editRequested();

 private:
  struct Peer;
  void acceptPending();
  void readFrom(Peer* peer);
  void drop(Peer* peer);
  void rememberSocket();
  void watchFolder();
  void keepRendezvous();
  void complain(const QString& why);

  Role role_ = Role::failed;
  QString error_;
  QString folder_;
  QString path_;
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  int listenFd_ = -1;
  QSocketNotifier* acceptor_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* repair_ = nullptr;
  QString complaint_;         // the last reason the socket could not be made again
  bool yielded_ = false;      // another instance took the socket while it was gone
  std::vector<Peer*> peers_;  // oldest first
};

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

// A Unix socket that only this user can reach: made in a folder of this user's that no one else
// may enter, claimed in the place of one that nobody listens on any more, and answered only for
// peers of the same user. What the single instance's rendezvous stands on.
namespace kestrelle::PrivateSocket {

QString errorText(int error);

// Only a process of the same user may hand over to us, or answer us.
bool peerIsOwnUser(int fd);

// The folder, made if it is missing, when no one else can enter it: a folder of this user (a
// link to one counts, as a session's runtime folder may be one) with no access for group or
// others. Empty otherwise, with the reason.
QString privateFolder(const QString& folder, QString* why);

// The socket address of a file. A path too long for an address is reached through a descriptor
// of its folder, whose name under /proc is short.
class FileAddress {
 public:
  explicit FileAddress(const QString& path);
  ~FileAddress();
  FileAddress(const FileAddress&) = delete;
  FileAddress& operator=(const FileAddress&) = delete;

  bool ok() const { return length_ > 0; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t length() const { return length_; }

 private:
  sockaddr_un addr_{};
  socklen_t length_ = 0;
  int folderFd_ = -1;
};

// Held while a launch takes its role, so that two launches that find the socket of an instance
// that has ended never both take its place. One that cannot be had in time (another launch of
// the same user hangs holding it) is done without: it must never keep the user from the app.
class FolderLock {
 public:
  explicit FolderLock(const QString& file);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

enum class Claim { taken, heldByAnother, failed };

// Binds a listening socket at the path, in the place of one that nobody listens on any more.
Claim claim(const QString& path, int* listenFd, QString* why);

// Whether the path is still the file it was (a cleaner may have removed it, another process
// made its own in its place).
bool sameFile(const QString& path, dev_t device, ino_t inode);

}  // namespace kestrelle::PrivateSocket

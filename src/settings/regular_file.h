#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading a file that someone else may have replaced with a FIFO, a device or a folder. Every
// file Kestrelle and the simulated Dock read goes through here, so no such file can block the
// program in open() or read().
namespace kestrelle::RegularFile {

// Opens the path read-only and non-blocking; the descriptor (close it) when it is a regular
// file, -1 for anything else. extraFlags adds O_NOFOLLOW and the like.
int open(const QString& path, int extraFlags = 0);

// At most maxSize bytes read from a descriptor that open() returned; absent when the file holds
// more, or a read fails.
std::optional<QByteArray> read(int fd, qint64 maxSize);

// The whole content of a regular file of at most maxSize bytes; absent when the path is missing,
// is anything but a regular file, is larger, or cannot be read.
std::optional<QByteArray> read(const QString& path, qint64 maxSize, int extraFlags = 0);

}  // namespace kestrelle::RegularFile

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading a file that someone else may have replaced with a FIFO, a device or a folder. Every
// file Kestrelle and the simulated Dock read goes through here, so no such file can block the
// program in open() or read().
namespace kestrelle::RegularFile {

// What stood in the way of a read, so that a FIFO or a folder in a file's place is named for what
// it is rather than reported as missing.
enum class Problem { none, missing, fifo, folder, special, tooLarge, unreadable };

// The problem as the end of a sentence that starts with the path: "is a FIFO, not a file".
QString describe(Problem problem);

// Opens the path read-only and non-blocking; the descriptor (close it) when it is a regular
// file, -1 for anything else. Links are followed unless extraFlags has O_NOFOLLOW; whatever they
// lead to must be a regular file too.
int open(const QString& path, int extraFlags = 0, Problem* problem = nullptr);

// At most maxSize bytes read from a descriptor that open() returned; absent when the file holds
// more, or a read fails.
std::optional<QByteArray> read(int fd, qint64 maxSize);

// The whole content of a regular file of at most maxSize bytes; absent when the path is missing,
// is anything but a regular file, is larger, or cannot be read.
std::optional<QByteArray> read(const QString& path, qint64 maxSize, int extraFlags = 0,
                               Problem* problem = nullptr);

}  // namespace kestrelle::RegularFile

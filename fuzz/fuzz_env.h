// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// What every fuzz target shares: a private folder for the simulated Mac, emptied between inputs,
// and a check that stops the run with a message when an invariant breaks.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "settings/paths.h"
#include "settings/prefs_store.h"

namespace fuzz {

inline QString& temporaryHome() {
  static QString path;
  return path;
}

// Points the preference, data, runtime and simulated-root folders at one temporary folder for
// the whole run, removed again when the run ends; silences the store's warnings, which every
// other input would print. Call once, from LLVMFuzzerInitialize.
inline void setUp() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // In memory where there is a tmpfs: every write syncs its file to disk, and on a disk that
  // would make the file-based targets a hundred times slower.
  char pattern[] = "/dev/shm/kestrelle-fuzz.XXXXXX";
  char fallback[] = "/tmp/kestrelle-fuzz.XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (!root) root = ::mkdtemp(fallback);
  if (!root) std::abort();
  const QString base = QString::fromLocal8Bit(root);
  temporaryHome() = base;
  std::atexit([] { QDir(temporaryHome()).removeRecursively(); });
  const char* vars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                        "KESTRELLE_SIM_ROOT"};
  const char* subs[] = {"config", "data", "runtime", "sim-root"};
  for (int i = 0; i < 4; ++i) {
    QDir().mkpath(base + '/' + subs[i]);
    qputenv(vars[i], QFile::encodeName(base + '/' + subs[i]));
  }
}

// Forgets every domain and every file from the input before.
inline void startAfresh() {
  kestrelle::Preferences::reset();
  for (const QString& dir : {kestrelle::Paths::configHome(), kestrelle::Paths::dataHome(),
                             kestrelle::Paths::simRoot()}) {
    QDir d(dir);
    d.removeRecursively();
    QDir().mkpath(dir);
  }
}

inline void writeRaw(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

inline QByteArray readRaw(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

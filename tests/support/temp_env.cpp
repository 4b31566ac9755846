// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"

namespace {
// The entries are paired by index: kVars[i] is pointed at the subfolder kSubdirs[i], and had_[i]
// and saved_[i] keep its old state.
const char* const kVars[4] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                              "KESTRELLE_SIM_ROOT"};
const char* const kSubdirs[4] = {"config", "data", "runtime", "sim-root"};
}  // namespace

TempEnv::TempEnv() {
  for (int i = 0; i < 4; ++i) {
    had_[i] = qEnvironmentVariableIsSet(kVars[i]);
    saved_[i] = qgetenv(kVars[i]);
    const QString sub = dir_.path() + '/' + kSubdirs[i];
    QDir().mkpath(sub);
    // Set explicitly because mkpath follows the umask, while a runtime folder has to be its
    // owner's alone.
    QFile::setPermissions(sub,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(kVars[i], QFile::encodeName(sub));
  }
  // Comes after the variables are set, so that what is loaded next is read from the new folders.
  kestrelle::Preferences::reset();
}

TempEnv::~TempEnv() {
  // Memory is cleared while the variables still name the temporary folders; dir_ goes after this
  // body has ended.
  kestrelle::Preferences::reset();
  for (int i = 0; i < 4; ++i) {
    // qgetenv gives an empty array for an unset variable and for an empty one; had_ tells them
    // apart.
    if (had_[i]) {
      qputenv(kVars[i], saved_[i]);
    } else {
      qunsetenv(kVars[i]);
    }
  }
}

QString TempEnv::prefsFile(const QString& domain) const {
  return kestrelle::Paths::preferencesDir() + '/' + domain + ".plist";
}

void TempEnv::writeDomainFile(const QString& domain, const QVariant& value) const {
  kestrelle::plist::writeFileAtomically(prefsFile(domain), value);
}

void TempEnv::writeRawFile(const QString& path, const QByteArray& bytes) const {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QVariant TempEnv::readDomainFile(const QString& domain) const {
  // Without a readable value the answer is an invalid QVariant, whose toMap() is empty.
  return kestrelle::plist::readFile(prefsFile(domain)).value_or(QVariant());
}

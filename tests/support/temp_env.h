// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// Points every folder of the simulated Mac (preferences, application support, runtime, simulated
// root) at a fresh temporary folder for the life of the object, and forgets the preference
// domains held in memory on the way in and out. Never touches the real home folder.
class TempEnv {
 public:
  TempEnv();
  ~TempEnv();
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;

  QString root() const { return dir_.path(); }
  QString prefsFile(const QString& domain) const;
  // Writes a whole domain file as another process would.
  void writeDomainFile(const QString& domain, const QVariant& value) const;
  void writeRawFile(const QString& path, const QByteArray& bytes) const;
  QVariant readDomainFile(const QString& domain) const;

 private:
  QTemporaryDir dir_;
  QByteArray saved_[4];
  bool had_[4] = {};
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace kestrelle {

// The value as a number when it holds one (an integer or a real of any width); absent otherwise.
std::optional<double> numberIn(const QVariant& value);

// Where one domain's values are kept: on this desktop a property-list file (PrefsFile), on a Mac
// the defaults system. The domain above it keeps the values in memory, decodes, caches and
// notifies; a backend only loads and stores the whole domain.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  // Cheap: true when the stored values may differ from the last load or store.
  virtual bool changedSinceLoad() = 0;
  struct Loaded {
    QVariantMap values;       // empty when nothing is stored or it does not read
    bool damaged = false;     // something is stored but it does not read
    bool unwritable = false;  // it reads, but every store fails until it changes
  };
  virtual Loaded load() = 0;
  // Stores the whole domain; false, with nothing changed, when it could not.
  virtual bool store(const QVariantMap& values) = 0;
};

// The file backend: <preferences folder>/<name>.plist, re-read when its device, inode, size or
// modification time changed, written atomically. A damaged file loads as empty and is never
// rewritten by a load; the first store over it moves the damaged bytes aside to
// <name>.plist.damaged (.damaged.1, ... when that exists). A file holding a value that cannot be
// written back exactly is loaded but never rewritten: every store fails until the file changes.
class PrefsFile : public PrefsBackend {
 public:
  explicit PrefsFile(QString path) : path_(std::move(path)) {}

  bool changedSinceLoad() override;
  Loaded load() override;
  bool store(const QVariantMap& values) override;

 private:
  struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp stampNow() const;

  QString path_;
  std::optional<FileStamp> loaded_;
  bool damaged_ = false;
  QString unwritable_;  // why the file as read cannot be written back exactly
  bool warned_ = false;
};

// One preference domain: by default the file <preferences folder>/<name>.plist. The parsed domain
// is kept in memory and re-read whenever the file changed on disk, so every read sees the latest
// write of any process; every change is written through at once, atomically. A damaged file reads
// as an empty domain and is never rewritten by a read; the first write over it moves the damaged
// bytes aside to <name>.plist.damaged (.damaged.1, ... when that exists) so that nothing the user
// had is lost. A file holding a value that cannot be written back exactly is read but never
// rewritten: every write into it fails until the file changes.
class PrefsDomain {
 public:
  PrefsDomain(QString name, QString path, std::unique_ptr<PrefsBackend> backend = {});

  const QString& name() const { return name_; }
  const QString& path() const { return path_; }

  // Typed reads, with the fallbacks that callers rely on.
  QVariant objectForKey(const QString& key);                         // invalid when missing
  std::optional<QString> stringForKey(const QString& key);           // absent unless a string
  double doubleForKey(const QString& key);                           // 0 unless a number
  std::optional<double> numberForKey(const QString& key);            // absent unless a number
  bool boolForKey(const QString& key);                               // false when missing
  std::optional<QStringList> stringArrayForKey(const QString& key);  // absent unless all strings
  std::optional<QVariantMap> dictionaryForKey(const QString& key);   // absent unless a dictionary

  // Writes; each posts the change notification synchronously once the file is written. A value
  // that a property list cannot carry, or a write that fails, is reported (false) and changes
  // nothing, in memory or on disk. Setting the value a key already holds (the same type too), or
  // removing a key that is not there, leaves the file untouched and still posts the notification;
  // over a file that cannot be written back exactly it fails like every other write.
  bool setObject(const QString& key, const QVariant& value);
  bool setBool(const QString& key, bool value) { return setObject(key, QVariant(value)); }
  bool removeObject(const QString& key);

  // True while the stored domain is there but does not read (it reads as empty until a write
  // sets it aside). Whatever can wait for a readable file checks this before writing.
  bool isDamaged();

  // The whole domain, or absent when it holds nothing.
  std::optional<QVariantMap> persistentDomain();

  // Loads again if the stored values changed. Writes are never pending, so nothing is flushed.
  void synchronize();

  // Changes with every load of the file and every write, and is never reused by any domain in
  // the process: values decoded from this domain stay valid for as long as it is unchanged.
  quint64 generation();

 private:
  bool write(const QVariantMap& values);
  void loaded();

  QString name_;
  QString path_;
  std::unique_ptr<PrefsBackend> backend_;
  QVariantMap values_;
  bool damaged_ = false;
  bool unwritable_ = false;
  bool everLoaded_ = false;
  quint64 generation_ = 0;
  // String arrays decoded since the last change, by key.
  std::map<QString, std::optional<QStringList>> stringArrays_;
};

// The registry of domains and the change notification.
class Preferences : public QObject {
  Q_OBJECT
 public:
  static Preferences& instance();

  // The running program's own domain (the standard user defaults).
  static PrefsDomain& standard();
  // Any named domain in the preferences folder; the Dock's is kDockDomain.
  static PrefsDomain& domain(const QString& name);
  // A domain by a name that came from outside: null when the name is not a safe file name.
  static PrefsDomain* suite(const QString& name);

  // Forgets every domain held in memory (tests point the folders elsewhere between cases).
  static void reset();

  // Makes the backend of every domain created from now on; the file backend when unset. A port
  // to a system with its own preferences API installs one here and changes no caller.
  using BackendFactory =
      std::function<std::unique_ptr<PrefsBackend>(const QString& name, const QString& path)>;
  static void setBackendFactory(BackendFactory factory);

 signals:
  // Posted synchronously from inside every write made in this process.
  void changed(const QString& domain);

 private:
  friend class PrefsDomain;
  std::map<QString, std::unique_ptr<PrefsDomain>> domains_;
  // Looked up on every read of a setting: the folder and the program's own domain are found once
  // until reset() (which tests call whenever they point the folders elsewhere).
  QString folder_;
  PrefsDomain* standard_ = nullptr;
  BackendFactory factory_;
};

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <sys/stat.h>

#include "settings/paths.h"
#include "settings/plist.h"

namespace kestrelle {
namespace {

// One counter for every domain, so that a number never names two different states, even of two
// domains or of a domain forgotten and created again.
quint64 nextGeneration() {
  static quint64 last = 0;
  return ++last;
}

}  // namespace

PrefsFile::FileStamp PrefsFile::stampNow() const {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path_);
  if (::stat(native.constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool PrefsFile::changedSinceLoad() {
  return !loaded_ || *loaded_ != stampNow();
}

PrefsBackend::Loaded PrefsFile::load() {
  const FileStamp now = stampNow();
  loaded_ = now;
  damaged_ = false;
  unwritable_.clear();
  warned_ = false;
  if (!now.exists) return {};
  const std::optional<QVariant> root = plist::readFile(path_, &unwritable_);
  if (root && root->typeId() == QMetaType::QVariantMap)
    return {.values = root->toMap(), .unwritable = !unwritable_.isEmpty()};
  damaged_ = true;
  unwritable_.clear();
  return {.values = {}, .damaged = true};
}

bool PrefsFile::store(const QVariantMap& values) {
  if (!unwritable_.isEmpty()) {
    // Rewriting would change a value that nobody asked to change; keep the user's file instead.
    if (!warned_) {
      qWarning(
          "Not saving changes to %s: it holds %s, which cannot be written back exactly. "
          "The file is left as it is.",
          qUtf8Printable(path_), qUtf8Printable(unwritable_));
      warned_ = true;
    }
    return false;
  }
  if (damaged_) {
    // Keep the unreadable bytes for the user instead of silently replacing them.
    // An earlier damaged copy is kept too: the next free name is .damaged, .damaged.1, ...
    QString aside = path_ + ".damaged";
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
      aside = path_ + ".damaged." + QString::number(n);
    // If the bytes cannot be moved aside, leave them and refuse to write over them.
    if (!QFile::rename(path_, aside)) return false;
    damaged_ = false;
    loaded_ = stampNow();
  }
  if (!plist::writeFileAtomically(path_, values)) return false;
  loaded_ = stampNow();
  return true;
}

PrefsDomain::PrefsDomain(QString name, QString path, std::unique_ptr<PrefsBackend> backend)
    : name_(std::move(name)),
      path_(std::move(path)),
      backend_(backend ? std::move(backend) : std::make_unique<PrefsFile>(path_)) {}

void PrefsDomain::loaded() {
  generation_ = nextGeneration();
  stringArrays_.clear();
}

void PrefsDomain::synchronize() {
  if (everLoaded_ && !backend_->changedSinceLoad()) return;
  everLoaded_ = true;
  PrefsBackend::Loaded now = backend_->load();
  values_ = std::move(now.values);
  damaged_ = now.damaged;
  unwritable_ = now.unwritable;
  loaded();
}

bool PrefsDomain::isDamaged() {
  synchronize();
  return damaged_;
}

quint64 PrefsDomain::generation() {
  synchronize();
  return generation_;
}

QVariant PrefsDomain::objectForKey(const QString& key) {
  synchronize();
  return values_.value(key);
}

std::optional<QString> PrefsDomain::stringForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

std::optional<double> numberIn(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
      return value.toDouble();
    default:
      return std::nullopt;
  }
}

double PrefsDomain::doubleForKey(const QString& key) {
  return numberForKey(key).value_or(0.0);
}

std::optional<double> PrefsDomain::numberForKey(const QString& key) {
  return numberIn(objectForKey(key));
}

bool PrefsDomain::boolForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const std::optional<double> number = numberIn(v);
  return number && *number != 0.0;
}

std::optional<QStringList> PrefsDomain::stringArrayForKey(const QString& key) {
  // The line set is read on every refresh tick; decode it once per change, not once per read.
  synchronize();
  if (const auto cached = stringArrays_.find(key); cached != stringArrays_.end())
    return cached->second;
  std::optional<QStringList> out;
  const QVariant v = values_.value(key);
  if (v.typeId() == QMetaType::QVariantList) {
    const QVariantList list = v.toList();
    out.emplace();
    out->reserve(list.size());
    for (const QVariant& item : list) {
      if (item.typeId() != QMetaType::QString) {
        out.reset();
        break;
      }
      out->append(item.toString());
    }
  }
  stringArrays_.emplace(key, out);
  return out;
}

std::optional<QVariantMap> PrefsDomain::dictionaryForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return v.toMap();
}

bool PrefsDomain::setObject(const QString& key, const QVariant& value) {
  // Keep in memory exactly what the file will hold once read back: a QStringList becomes a
  // list, an int a qlonglong, a date whole seconds. Otherwise a reader in this process would see
  // other types than a reader after the next change on disk.
  const std::optional<QByteArray> xml = plist::toXml(value);
  const std::optional<QVariant> stored = xml ? plist::parse(*xml) : std::nullopt;
  if (!stored) return false;
  synchronize();
  // The same value of the same type is already stored: the file stays untouched, so that a
  // launch that changes nothing writes nothing (and leaves a damaged file where it is). A file
  // that cannot be written back keeps failing every write, as the caller may rely on.
  if (const auto it = values_.constFind(key);
      !unwritable_ && it != values_.cend() && plist::toXml(*it) == xml) {
    emit Preferences::instance().changed(name_);
    return true;
  }
  QVariantMap next = values_;
  next.insert(key, *stored);
  if (!write(next)) return false;
  emit Preferences::instance().changed(name_);
  return true;
}

bool PrefsDomain::removeObject(const QString& key) {
  synchronize();
  // Removing what is not there writes nothing.
  if (!unwritable_ && !values_.contains(key)) {
    emit Preferences::instance().changed(name_);
    return true;
  }
  QVariantMap next = values_;
  next.remove(key);
  if (!write(next)) return false;
  emit Preferences::instance().changed(name_);
  return true;
}

std::optional<QVariantMap> PrefsDomain::persistentDomain() {
  synchronize();
  if (values_.isEmpty()) return std::nullopt;
  return values_;
}

bool PrefsDomain::write(const QVariantMap& values) {
  // Memory follows the store only once the store holds the new values.
  if (!backend_->store(values)) return false;
  values_ = values;
  damaged_ = false;
  loaded();
  return true;
}

Preferences& Preferences::instance() {
  static Preferences prefs;
  return prefs;
}

PrefsDomain& Preferences::standard() {
  Preferences& self = instance();
  if (!self.standard_) self.standard_ = &domain(QString::fromLatin1(kBundleIdentifier));
  return *self.standard_;
}

PrefsDomain& Preferences::domain(const QString& name) {
  Preferences& self = instance();
  if (self.folder_.isEmpty()) self.folder_ = Paths::preferencesDir();
  const QString path = self.folder_ + '/' + name + ".plist";
  auto& domains = self.domains_;
  auto it = domains.find(path);
  if (it == domains.end())
    it = domains
             .emplace(path, std::make_unique<PrefsDomain>(
                                name, path, self.factory_ ? self.factory_(name, path) : nullptr))
             .first;
  return *it->second;
}

PrefsDomain* Preferences::suite(const QString& name) {
  if (!Paths::isValidDomainName(name)) return nullptr;
  return &domain(name);
}

void Preferences::setBackendFactory(BackendFactory factory) {
  instance().factory_ = std::move(factory);
}

void Preferences::reset() {
  instance().standard_ = nullptr;
  instance().folder_.clear();
  instance().domains_.clear();
}

}  // namespace kestrelle

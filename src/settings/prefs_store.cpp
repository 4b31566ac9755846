#include "settings/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "settings/paths.h"
#include "settings/plist.h"

namespace kestrelle {

PrefsDomain::PrefsDomain(QString name, QString path)
    : name_(std::move(name)), path_(std::move(path)) {}

PrefsDomain::FileStamp PrefsDomain::stampNow() const {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path_);
  if (::stat(native.constData(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void PrefsDomain::synchronize() {
  const FileStamp now = stampNow();
  if (loaded_ && *loaded_ == now) return;
  loaded_ = now;
  values_.clear();
  damaged_ = false;
  if (!now.exists) return;
  const std::optional<QVariant> root = plist::readFile(path_);
  if (root && root->typeId() == QMetaType::QVariantMap) {
    values_ = root->toMap();
  } else {
    damaged_ = true;
  }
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

double PrefsDomain::doubleForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
      return v.toDouble();
    default:
      return 0.0;
  }
}

bool PrefsDomain::boolForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
      return v.toDouble() != 0.0;
    default:
      return false;
  }
}

std::optional<QStringList> PrefsDomain::stringArrayForKey(const QString& key) {
  const QVariant v = objectForKey(key);
  if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList out;
  for (const QVariant& item : v.toList()) {
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    out.append(item.toString());
  }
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
  values_.insert(key, *stored);
  const bool ok = write();
  emit Preferences::instance().changed(name_);
  return ok;
}

bool PrefsDomain::removeObject(const QString& key) {
  synchronize();
  values_.remove(key);
  const bool ok = write();
  emit Preferences::instance().changed(name_);
  return ok;
}

std::optional<QVariantMap> PrefsDomain::persistentDomain() {
  synchronize();
  if (values_.isEmpty()) return std::nullopt;
  return values_;
}

bool PrefsDomain::write() {
  if (damaged_) {
    // Keep the unreadable bytes for the user instead of silently replacing them.
    // An earlier damaged copy is kept too: the next free name is .damaged, .damaged.1, ...
    QString aside = path_ + ".damaged";
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
      aside = path_ + ".damaged." + QString::number(n);
    // If the bytes cannot be moved aside, leave them and refuse to write over them.
    if (!QFile::rename(path_, aside)) return false;
    damaged_ = false;
  }
  const bool ok = plist::writeFileAtomically(path_, values_);
  loaded_ = stampNow();
  return ok;
}

Preferences& Preferences::instance() {
  static Preferences prefs;
  return prefs;
}

PrefsDomain& Preferences::standard() {
  return domain(QString::fromLatin1(kBundleIdentifier));
}

PrefsDomain& Preferences::domain(const QString& name) {
  const QString path = Paths::preferencesDir() + '/' + name + ".plist";
  auto& domains = instance().domains_;
  auto it = domains.find(path);
  if (it == domains.end())
    it = domains.emplace(path, std::make_unique<PrefsDomain>(name, path)).first;
  return *it->second;
}

PrefsDomain* Preferences::suite(const QString& name) {
  if (!Paths::isValidDomainName(name)) return nullptr;
  return &domain(name);
}

void Preferences::reset() {
  instance().domains_.clear();
}

}  // namespace kestrelle

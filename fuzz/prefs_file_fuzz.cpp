// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A preference file, XML or binary, read through the store and rewritten by it: every value
// read comes back identical, a file that cannot be written back exactly stays byte for byte, and
// a damaged file is moved aside whole.
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

#include "exact_variant.h"
#include "fuzz_env.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"

using namespace kestrelle;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startAfresh();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  QString unwritable;
  const std::optional<QVariant> parsed = plist::parse(bytes, &unwritable);
  if (parsed && unwritable.isEmpty()) {
    const std::optional<QByteArray> xml = plist::toXml(*parsed);
    FUZZ_CHECK(xml);
    QString again;
    const std::optional<QVariant> back = plist::parse(*xml, &again);
    FUZZ_CHECK(back && again.isEmpty());
    FUZZ_CHECK(identical(*back, *parsed));
  }

  PrefsDomain& domain = Preferences::domain("org.kestrelle.fuzz");
  const QString path = domain.path();
  fuzz::writeRaw(path, bytes);
  const bool isDomain = parsed && parsed->typeId() == QMetaType::QVariantMap;
  const QVariantMap before = domain.persistentDomain().value_or(QVariantMap{});
  FUZZ_CHECK(identical(before, isDomain ? parsed->toMap() : QVariantMap{}));

  const bool wrote = domain.setObject("fuzz.marker", true);
  if (isDomain && !unwritable.isEmpty()) {
    FUZZ_CHECK(!wrote);
    FUZZ_CHECK(fuzz::readRaw(path) == bytes);
    FUZZ_CHECK(identical(domain.persistentDomain().value_or(QVariantMap{}), before));
    return 0;
  }
  FUZZ_CHECK(wrote);
  if (!isDomain) FUZZ_CHECK(fuzz::readRaw(path + ".damaged") == bytes);
  const std::optional<QVariant> reread = plist::readFile(path);
  FUZZ_CHECK(reread && reread->typeId() == QMetaType::QVariantMap);
  QVariantMap after = reread->toMap();
  FUZZ_CHECK(after.take("fuzz.marker") == QVariant(true));
  QVariantMap expected = before;
  expected.remove("fuzz.marker");
  FUZZ_CHECK(identical(after, expected));
  return 0;
}

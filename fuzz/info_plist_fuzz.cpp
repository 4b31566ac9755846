// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// An app's Info.plist through the category rules: whatever the file holds, the app lands in one
// of the ten categories, and its bundle identifier is the file's string or nothing.
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

#include "dock/app_categories.h"
#include "dock/dock_prefs.h"
#include "fuzz_env.h"
#include "settings/paths.h"
#include "settings/plist.h"

using namespace kestrelle;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startAfresh();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString app = QStringLiteral("/Applications/Fuzz.app");
  fuzz::writeRaw(Paths::simPath(app) + "/Contents/Info.plist", bytes);

  std::optional<QString> expected;
  if (const auto parsed = plist::parse(bytes);
      parsed && parsed->typeId() == QMetaType::QVariantMap) {
    const QVariant id = parsed->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() == QMetaType::QString) expected = id.toString();
  }
  FUZZ_CHECK(AppCategories::bundleIdentifier(app) == expected);

  const QVariantMap tile{
      {DockPrefs::tileDataKey,
       QVariantMap{{DockPrefs::fileDataKey,
                    QVariantMap{{DockPrefs::urlStringKey, "file:///Applications/Fuzz.app/"}}}}},
      {DockPrefs::tileTypeKey, "file-tile"}};
  FUZZ_CHECK(AppCategories::order().contains(AppCategories::groupOf(tile)));
  return 0;
}

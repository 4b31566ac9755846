// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_pinned_store.h"

#include <QCoreApplication>
#include <utility>

#include "platform/cinnamon/cinnamon_pinned_file.h"
#include "platform/gsettings_value.h"

namespace kestrelle::Cinnamon {

// Reads one window list's pinned apps in two steps, the applet instance first and then that
// instance's settings file, and hands writes to EvalWrite. read() leaves the instance in read_ and
// write() addresses that same one, so a read that found an instance must come before a write.
// Unless the caller passes its own source of the instance, it comes from enabledInstance(), which
// asks GSettings.
PinnedStore::PinnedStore(QDBusConnection bus, Instance instance, int timeoutMs)
    : instance_(std::move(instance)), eval_(std::move(bus), timeoutMs) {
  if (!instance_) instance_ = &PinnedStore::enabledInstance;
}

PinnedList::Read PinnedStore::read() {
  read_ = instance_();
  if (!read_)
    return {.ids = std::nullopt,
            .file = PinnedFile::folder(),
            .problem = QCoreApplication::translate(
                "Sort", "holds no grouped window list that Cinnamon's panels show")};
  const QString path = PinnedFile::path(*read_);
  const PinnedFile::Read read = PinnedFile::read(path);
  return {.ids = read.ids, .file = path, .problem = read.problem};
}

bool PinnedStore::write(const QStringList& expected, const QStringList& ids, Done done) {
  // With no instance from the last read nothing is sent, and done is dropped without being called.
  if (!read_) return false;
  return eval_.send(*read_, expected, ids, std::move(done));
}

std::optional<QString> PinnedStore::enabledInstance() {
  GSettingsSchema* schema = findSchema("org.cinnamon");
  if (!schema) return std::nullopt;
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  GVariant* value = gsettingsValue(settings, "enabled-applets", G_VARIANT_TYPE_STRING_ARRAY);
  QStringList applets;
  if (value) {
    gsize n = 0;
    const gchar** strings = g_variant_get_strv(value, &n);
    for (gsize i = 0; i < n; ++i) applets.append(QString::fromUtf8(strings[i]));
    // Only the array is freed: its strings belong to value, which is why they are copied before
    // the unref.
    g_free(strings);
    g_variant_unref(value);
  }
  g_object_unref(settings);
  return PinnedFile::listInstance(applets);
}

}  // namespace kestrelle::Cinnamon

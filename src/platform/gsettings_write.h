// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// Writing one GSettings key without waiting on dconf. GIO's own write through dconf hands the
// change to dconf's service and g_settings_sync() then waits for it with no limit; when the
// service does not answer (stopped, swapped out), GIO gives up after D-Bus's 25 seconds and
// reads the old value again, while the service, once it runs, still stores the new one. So a
// write here goes to dconf's service straight, as the change GIO would send, and its answer, when
// it comes, says what was stored. Header only: its users link GIO and Qt's D-Bus themselves.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QtGlobal>
#include <climits>
#include <functional>
#include <vector>

#include "platform/gsettings_value.h"

namespace kestrelle::GSettingsWrite {

// How a write went, as far as is known when the call returns.
enum class Sent {
  Stored,    // stored and read back
  Refused,   // not stored: the key is locked, the store said no, or it reads otherwise
  Underway,  // sent to dconf's service, not yet answered
};

namespace detail {

inline constexpr char kService[] = "ca.desrt.dconf";
inline constexpr char kWriter[] = "/ca/desrt/dconf/Writer/user";
inline constexpr char kInterface[] = "ca.desrt.dconf.Writer";

// The change as dconf's service takes it: a serialised a{smv} from the key's path to its value.
// Empty when the settings are not kept by dconf's default profile (another backend writes in
// the process itself, at once).
inline QByteArray dconfChange(GSettings* settings, const char* key, GVariant* value) {
  if (!qEnvironmentVariableIsEmpty("DCONF_PROFILE")) return {};
  GSettingsBackend* backend = nullptr;
  gchar* path = nullptr;
  g_object_get(settings, "backend", &backend, "path", &path, nullptr);
  const bool dconf = backend && qstrcmp(G_OBJECT_TYPE_NAME(backend), "DConfSettingsBackend") == 0;
  if (backend) g_object_unref(backend);
  QByteArray out;
  if (dconf && path) {
    const QByteArray full = QByteArray(path) + key;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{smv}"));
    g_variant_builder_add(&builder, "{smv}", full.constData(), value);
    GVariant* change = g_variant_ref_sink(g_variant_builder_end(&builder));
    out = QByteArray(static_cast<const char*>(g_variant_get_data(change)),
                     qsizetype(g_variant_get_size(change)));
    g_variant_unref(change);
  }
  g_free(path);
  return out;
}

inline QDBusMessage changeMessage(const QByteArray& change) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kWriter),
                                     QString::fromLatin1(kInterface), QStringLiteral("Change"));
  m << change;
  return m;
}

inline bool readsAs(GSettings* settings, const char* key, GVariant* value) {
  GVariant* now = g_settings_get_value(settings, key);
  const bool same = g_variant_equal(now, value);
  g_variant_unref(now);
  return same;
}

}  // namespace detail

// Writes `value` (a floating reference is taken) to `key`, whose type it must have. Through
// dconf, the change is sent with no time limit and `settled(stored)` runs later from the event
// loop once the service answered (a stopped service answers when it runs again, one that dies
// with an error), unless `context` is gone by then. Any other backend stores at once.
inline Sent write(GSettings* settings, const char* key, GVariant* value, QObject* context,
                  std::function<void(bool stored)> settled) {
  g_variant_ref_sink(value);
  Sent out = Sent::Refused;
  if (!g_settings_is_writable(settings, key)) {
    out = Sent::Refused;
  } else if (const QByteArray change = detail::dconfChange(settings, key, value);
             !change.isEmpty()) {
    // No timeout: the answer, however late, is the only word on whether it was stored.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(detail::changeMessage(change), INT_MAX));
    g_variant_ref(value);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [settings, key, value, settled = std::move(settled)](QDBusPendingCallWatcher* w) {
          const bool ok = !w->isError() && detail::readsAs(settings, key, value);
          w->deleteLater();
          g_variant_unref(value);
          if (settled) settled(ok);
        });
    // Without a context the watcher's answer is never read: it goes with the context.
    QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);
    out = Sent::Underway;
  } else {
    // A backend of the process itself (a key file, memory): stored before sync returns.
    const bool written = g_settings_set_value(settings, key, value);
    g_settings_sync();
    out = written && detail::readsAs(settings, key, value) ? Sent::Stored : Sent::Refused;
  }
  g_variant_unref(value);
  return out;
}

// The same, waiting at most `budgetMs` for dconf's answer. Underway when it did not come in
// time: the change may still be stored later.
inline Sent writeWithin(GSettings* settings, const char* key, GVariant* value, int budgetMs) {
  g_variant_ref_sink(value);
  Sent out = Sent::Refused;
  if (!g_settings_is_writable(settings, key)) {
    out = Sent::Refused;
  } else if (const QByteArray change = detail::dconfChange(settings, key, value);
             !change.isEmpty()) {
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(detail::changeMessage(change), QDBus::Block, budgetMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      out = detail::readsAs(settings, key, value) ? Sent::Stored : Sent::Refused;
    } else {
      out = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                ? Sent::Underway
                : Sent::Refused;
    }
  } else {
    const bool written = g_settings_set_value(settings, key, value);
    g_settings_sync();
    out = written && detail::readsAs(settings, key, value) ? Sent::Stored : Sent::Refused;
  }
  g_variant_unref(value);
  return out;
}

// The same, sent without waiting for any answer.
inline void post(GSettings* settings, const char* key, GVariant* value) {
  g_variant_ref_sink(value);
  if (g_settings_is_writable(settings, key)) {
    if (const QByteArray change = detail::dconfChange(settings, key, value); !change.isEmpty()) {
      QDBusConnection::sessionBus().send(detail::changeMessage(change));
    } else {
      g_settings_set_value(settings, key, value);
      g_settings_sync();
    }
  }
  g_variant_unref(value);
}

// A string array as GVariant, floating.
inline GVariant* strv(const QStringList& items) {
  std::vector<QByteArray> utf8;
  utf8.reserve(size_t(items.size()));
  for (const QString& s : items) utf8.push_back(s.toUtf8());
  std::vector<const gchar*> strings;
  for (const QByteArray& b : utf8) strings.push_back(b.constData());
  return g_variant_new_strv(strings.data(), gssize(strings.size()));
}

}  // namespace kestrelle::GSettingsWrite

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_watcher.h"

#include <QDBusServiceWatcher>
#include <algorithm>
// Qt's `signals` keyword would rename a member of a GIO structure.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/plank/plank_reply.h"
#include "platform/plank/plank_settings.h"

namespace kestrelle::Plank {
namespace {

void settingsChanged(GSettings*, const char*, gpointer watcher) {
  QMetaObject::invokeMethod(static_cast<Watcher*>(watcher), "note", Qt::QueuedConnection);
}

}  // namespace

Watcher::Watcher(QDBusConnection bus, const Settings* settings, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), settings_(settings) {
  coalesce_.setSingleShot(true);
  connect(&coalesce_, &QTimer::timeout, this, [this] {
    // Listening again before saying so: a change after this point is heard, and one before it is
    // in what the reader finds.
    listen(true);
    sinceLast_.start();
    emit changed();
  });

  auto* owner = new QDBusServiceWatcher(QString::fromLatin1(kService), bus_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &Watcher::note);
  listen(true);

  if (settings_ && settings_->handle()) {
    settingsHandler_ =
        g_signal_connect(settings_->handle(), "changed", G_CALLBACK(settingsChanged), this);
    // GSettings reports a key's changes only once the key was read with a handler connected.
    settings_->read();
  }
}

Watcher::~Watcher() {
  if (settingsHandler_) g_signal_handler_disconnect(settings_->handle(), settingsHandler_);
  listen(false);
}

void Watcher::listen(bool on) {
  if (on == listening_) return;
  listening_ = on;
  // Plank's name as the sender: the bus delivers the signal only from the connection that owns the
  // name now, so any other client sending Changed on Plank's path reaches nobody here.
  const QString service = QString::fromLatin1(kService);
  const QString path = QString::fromLatin1(kDockPath);
  const QString interface = QString::fromLatin1(kInterface);
  if (on) {
    bus_.connect(service, path, interface, QStringLiteral("Changed"), this, SLOT(heardChanged()));
  } else {
    bus_.disconnect(service, path, interface, QStringLiteral("Changed"), this,
                    SLOT(heardChanged()));
  }
}

void Watcher::heardChanged() {
  if (!listening_) return;  // sent before the bus stopped delivering it
  // Deaf until the changed() to come: a Plank sending thousands a second would otherwise cost a
  // delivery each, while the changed() after the pause covers them all.
  listen(false);
  note();
}

void Watcher::note() {
  if (coalesce_.isActive()) return;  // the changed() to come covers this one too
  // At most one changed() per interval, and always one after the last note: a burst costs a read
  // per interval and its final state is never missed.
  const qint64 since = sinceLast_.isValid() ? sinceLast_.elapsed() : kMinIntervalMs;
  coalesce_.start(int(std::max<qint64>(0, kMinIntervalMs - since)));
}

}  // namespace kestrelle::Plank

#include "platform/plank/plank_watcher.h"

#include <QDBusServiceWatcher>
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
  coalesce_.setInterval(0);
  connect(&coalesce_, &QTimer::timeout, this, &Watcher::changed);

  auto* owner = new QDBusServiceWatcher(QString::fromLatin1(kService), bus_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &Watcher::note);
  // An empty service matches the signal from whichever connection owns Plank's name now; the
  // path and interface are Plank's alone.
  bus_.connect(QString(), QString::fromLatin1(kDockPath), QString::fromLatin1(kInterface),
               QStringLiteral("Changed"), this, SLOT(note()));

  if (settings_ && settings_->handle()) {
    settingsHandler_ =
        g_signal_connect(settings_->handle(), "changed", G_CALLBACK(settingsChanged), this);
    // GSettings reports a key's changes only once the key was read with a handler connected.
    settings_->read();
  }
}

Watcher::~Watcher() {
  if (settingsHandler_) g_signal_handler_disconnect(settings_->handle(), settingsHandler_);
  bus_.disconnect(QString(), QString::fromLatin1(kDockPath), QString::fromLatin1(kInterface),
                  QStringLiteral("Changed"), this, SLOT(note()));
}

void Watcher::note() {
  if (!coalesce_.isActive()) coalesce_.start();
}

}  // namespace kestrelle::Plank

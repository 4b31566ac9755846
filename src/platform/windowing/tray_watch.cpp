#include "platform/windowing/tray_watch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSystemTrayIcon>

namespace kestrelle::windowing {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
// The host registers with the watcher within a moment of its name: asked this often, this many
// times, after each time the name appears.
constexpr int kRetryMs = 250;
constexpr int kTries = 8;

}  // namespace

TrayWatch::TrayWatch(QObject* parent) : QObject(parent) {
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &TrayWatch::check);
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  watcher_ = new QDBusServiceWatcher(QString::fromLatin1(kWatcher), bus,
                                     QDBusServiceWatcher::WatchForRegistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    tries_ = 0;
    check();
  });
}

void TrayWatch::check() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    retry_.stop();
    emit available();
    return;
  }
  if (++tries_ < kTries) {
    if (!retry_.isActive()) retry_.start();
  } else {
    retry_.stop();
  }
}

}  // namespace kestrelle::windowing

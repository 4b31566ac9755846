// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/atspi/atspi_bus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include "platform/atspi/atspi_reply.h"

namespace kestrelle::Atspi {
namespace {

constexpr char kLauncher[] = "org.a11y.Bus";
constexpr char kEvents[] = "org.a11y.atspi.Event.Object";
constexpr int kAddressTimeoutMs = 500;

}  // namespace

BusLink::BusLink(QDBusConnection session, QObject* parent)
    : QObject(parent), session_(std::move(session)) {
  auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(kLauncher), session_,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) { ownerChanged(owner); });
}

BusLink::~BusLink() {
  if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

QDBusConnection BusLink::connectTo(const QString& address) {
  static int serial = 0;
  return QDBusConnection::connectToBus(address, QStringLiteral("kestrelle-a11y-%1").arg(++serial));
}

void BusLink::ask() {
  if (bus_ || asking_ || waiting_ || !session_.isConnected()) return;
  asking_ = true;
  QDBusMessage message = QDBusMessage::createMethodCall(
      QString::fromLatin1(kLauncher), QStringLiteral("/org/a11y/bus"),
      QString::fromLatin1(kLauncher), QStringLiteral("GetAddress"));
  // No activation: a session without the bus's launcher is one without accessibility.
  message.setAutoStartService(false);
  auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(message, kAddressTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking_ = false;
    const std::optional<QString> address = decodeAddress(w->reply());
    if (!address) {
      const QString error = w->reply().errorName();
      qCDebug(lcAtspi) << "no accessibility bus:" << error;
      // No launcher: asking again before its name has an owner would get the same answer. A
      // launcher slow to answer (a loaded machine at login) is asked again at the next ask.
      waiting_ = error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                 error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                 w->reply().type() == QDBusMessage::ReplyMessage;
      return;
    }
    QDBusConnection bus = connectTo(*address);
    if (!bus.isConnected()) {
      qCWarning(lcAtspi).noquote() << "the accessibility bus does not answer at" << *address;
      QDBusConnection::disconnectFromBus(bus.name());
      waiting_ = true;
      return;
    }
    waiting_ = false;
    bus_ = bus;
    emit connected();
  });
}

void BusLink::check() {
  if (!bus_ || bus_->isConnected()) return;
  lose();
  waiting_ = false;
}

void BusLink::ownerChanged(const QString& owner) {
  if (owner.isEmpty()) {
    waiting_ = true;
    lose();
    return;
  }
  // A launcher of its own: a new bus, whatever the old connection still says.
  lose();
  waiting_ = false;
  ask();
}

void BusLink::lose() {
  std::optional<QDBusConnection> old = std::move(bus_);
  bus_.reset();
  emit lost();
  if (old) QDBusConnection::disconnectFromBus(old->name());
}

EventWatch::EventWatch(QDBusConnection bus, QStringList events, QStringList members,
                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      events_(std::move(events)),
      members_(std::move(members)) {
  registerEvents(true);
  bus_.connect(QString::fromLatin1(kRegistryService), QString::fromLatin1(kRootPath),
               QString::fromLatin1(kEvents), QStringLiteral("ChildrenChanged"), this,
               SLOT(onRegistryEvent()));
}

EventWatch::~EventWatch() {
  registerEvents(false);
}

void EventWatch::registerEvents(bool on) {
  if (!bus_.isConnected()) return;
  const QString registry = QString::fromLatin1(kRegistryService);
  const QString path = QString::fromLatin1(kRegistryPath);
  const QString interface = QStringLiteral("org.a11y.atspi.Registry");
  for (const QString& event : events_) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        registry, path, interface,
        on ? QStringLiteral("RegisterEvent") : QStringLiteral("DeregisterEvent"));
    // at-spi2-core 2.46 takes the event, properties and a bus name; older ones the event alone,
    // and answer the longer form with an error, which is harmless.
    message.setArguments(on ? QVariantList{event, QStringList{}, QString()} : QVariantList{event});
    bus_.call(message, QDBus::NoBlock);
    if (on) {
      message.setArguments({event});
      bus_.call(message, QDBus::NoBlock);
    }
  }
}

void EventWatch::follow(const QString& sender) {
  if (sender == followed_) return;
  const QString interface = QString::fromLatin1(kEvents);
  for (const QString& member : members_) {
    if (!followed_.isEmpty())
      bus_.disconnect(followed_, {}, interface, member, this, SLOT(onEvent(QDBusMessage)));
    if (!sender.isEmpty())
      bus_.connect(sender, {}, interface, member, this, SLOT(onEvent(QDBusMessage)));
  }
  followed_ = sender;
}

void EventWatch::onRegistryEvent() {
  if (followed_.isEmpty()) emit applicationsChanged();
}

void EventWatch::onEvent(const QDBusMessage& message) {
  // The same signals from any other application on the bus are not the followed one's.
  if (message.service() != followed_) return;
  emit event(message.member(), message.arguments());
}

}  // namespace kestrelle::Atspi

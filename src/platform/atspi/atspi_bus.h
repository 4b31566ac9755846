// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusMessage;

namespace kestrelle::Atspi {

// The accessibility bus as the session has it: its address asked of its launcher (org.a11y.Bus)
// without waiting and without starting it, and a connection of our own to it. The launcher's
// name is watched: its leaving is the bus gone, a new owner a new bus. Where there is no launcher
// (a session without accessibility), nothing is asked again until its name has an owner.
class BusLink : public QObject {
  Q_OBJECT
 public:
  explicit BusLink(QDBusConnection session, QObject* parent = nullptr);
  ~BusLink() override;

  // Asks for the bus unless it is there, asked for already, or waited for.
  void ask();
  // Our connection broke (the bus's daemon went): the bus is lost, and the launcher is asked
  // once more at the next ask(), since it may have a new bus already.
  void check();
  const std::optional<QDBusConnection>& bus() const { return bus_; }

  // A connection of its own to the accessibility bus at `address` (GetAddress's answer).
  static QDBusConnection connectTo(const QString& address);

 signals:
  void connected();
  // Emitted while the old connection still stands, so that what uses it can let go first.
  void lost();

 private:
  void ownerChanged(const QString& owner);
  void lose();

  QDBusConnection session_;
  std::optional<QDBusConnection> bus_;
  bool asking_ = false;
  bool waiting_ = false;
};

// The events an application sends on the accessibility bus, registered with the registry (so
// that toolkits send them at all) and taken from one sender only: any other application on the
// bus may send the same signals. The registry's own ChildrenChanged tells when an application
// joins or leaves, which is how one that restarts shows up before its tree is there.
class EventWatch : public QObject {
  Q_OBJECT
 public:
  // `events`: AT-SPI's names, "object:children-changed" and the like; `members`: the signals of
  // org.a11y.atspi.Event.Object they come as.
  EventWatch(QDBusConnection bus, QStringList events, QStringList members,
             QObject* parent = nullptr);
  ~EventWatch() override;

  // Takes events from `sender` from now on (none: from nobody).
  void follow(const QString& sender);
  QString followed() const { return followed_; }

 signals:
  void event(const QString& member, const QVariantList& arguments);
  // An application joined or left the bus while none was followed.
  void applicationsChanged();

 private slots:
  void onEvent(const QDBusMessage& message);
  void onRegistryEvent();

 private:
  void registerEvents(bool on);

  QDBusConnection bus_;
  QStringList events_;
  QStringList members_;
  QString followed_;
};

}  // namespace kestrelle::Atspi

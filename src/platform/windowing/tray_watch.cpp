// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/tray_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "platform/windowing/embedded_tray.h"

namespace kestrelle::windowing {
namespace {

// Works out which trays the session offers from two sources: D-Bus questions on the session bus,
// and the XEmbed manager window read through embed_. The constructor fills offer_ with blocking
// calls; after that, each signal heard restarts settle_, whose timeout runs ask(). That method
// updates the XEmbed half itself, then sends three asynchronous questions whose collected replies
// go to answered(), so one read can emit changed() twice. Each read takes a new number from
// asked_, and only the latest may write the D-Bus half.
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kShell[] = "org.gnome.Shell";
constexpr int kAskTimeoutMs = 500;

// The bus answers with the owner's unique connection name, or with an error when nobody holds the
// name, which ownerIn() turns into an empty string.
QDBusMessage ownerOf(const char* name) {
  QDBusMessage m = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  m.setArguments({QString::fromLatin1(name)});
  return m;
}

QDBusMessage hostRegistered() {
  QDBusMessage m = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcher), QString::fromLatin1(kWatcherPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  m.setArguments({QString::fromLatin1(kWatcher), QStringLiteral("IsStatusNotifierHostRegistered")});
  // Asking must never start a tray.
  m.setAutoStartService(false);
  return m;
}

// Values only from replies: an error's text is no bus name and no answer.
QString ownerIn(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
  const QVariant v = reply.arguments().front();
  return v.metaType() == QMetaType::fromType<QString>() ? v.toString() : QString();
}

// A property read through Get arrives wrapped in a D-Bus variant, so the type is checked twice,
// outside and inside. An error, a timeout or another type counts as false.
bool trueIn(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return false;
  const QVariant v = reply.arguments().front();
  if (v.metaType() != QMetaType::fromType<QDBusVariant>()) return false;
  const QVariant inner = qvariant_cast<QDBusVariant>(v).variant();
  return inner.metaType() == QMetaType::fromType<bool>() && inner.toBool();
}

}  // namespace

TrayWatch::TrayWatch(QObject* parent)
    : QObject(parent),
      session_(std::make_unique<QDBusConnection>(QDBusConnection::sessionBus())),
      embed_(std::make_unique<EmbedTrayWatch>()) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &TrayWatch::ask);
  // Connected before the first read, so a manager that changes in between still leads to a new
  // ask().
  connect(embed_.get(), &EmbedTrayWatch::changed, this, &TrayWatch::heard);
  manager_ = embed_->manager();
  offer_.embedTray = manager_ != 0;
  // Without a session bus names_ stays null and only the XEmbed half is followed.
  if (!session_->isConnected()) return;
  names_ = new QDBusServiceWatcher(this);
  names_->setConnection(*session_);
  names_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  names_->setWatchedServices({QString::fromLatin1(kWatcher), QString::fromLatin1(kShell)});
  connect(names_, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatch::heard);
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
    session_->connect(QString::fromLatin1(kWatcher), QString::fromLatin1(kWatcherPath),
                      QString::fromLatin1(kWatcher), QString::fromLatin1(signal), this,
                      SLOT(heard()));
  // The first answer is waited for, briefly, so that the item starts where it belongs rather
  // than as a button that a tray replaces a moment later.
  const QDBusMessage host = session_->call(hostRegistered(), QDBus::Block, kAskTimeoutMs);
  // The three calls run one after another, each bounded by 500 ms, so construction can block for
  // about 1.5 seconds at worst.
  const QDBusMessage watcher = session_->call(ownerOf(kWatcher), QDBus::Block, kAskTimeoutMs);
  const QDBusMessage shell = session_->call(ownerOf(kShell), QDBus::Block, kAskTimeoutMs);
  const QString watcherOwner = ownerIn(watcher);
  const QString shellOwner = ownerIn(shell);
  offer_.notifierHost = !watcherOwner.isEmpty() && trueIn(host);
  // Equal unique names mean one connection holds both names. Two empty owners cannot match here,
  // since notifierHost already needs a watcher owner.
  offer_.notifierInShell = offer_.notifierHost && watcherOwner == shellOwner;
}

// Defined here, where the types held by unique_ptr are complete; the header only declares them.
TrayWatch::~TrayWatch() = default;

// Starting a running timer begins its wait anew: signals at 0, 150 and 300 ms give one ask(), at
// 500 ms.
void TrayWatch::heard() {
  // A burst (or a flapping watcher) is read once it has stopped.
  settle_.start();
}

void TrayWatch::ask() {
  const quint64 number = ++asked_;
  const quint32 manager = embed_->manager();
  if (manager != manager_) {
    manager_ = manager;
    offer_.embedTray = manager != 0;
    // The D-Bus answers follow; the tray's manager is told at once.
    emit changed();
  }
  if (!session_->isConnected()) return;
  struct Answers {
    int waiting = 3;
    bool host = false;
    QString watcher;
    QString shell;
  };
  // Shared by the three callbacks, since the replies arrive after this method has returned.
  auto answers = std::make_shared<Answers>();
  const auto send = [&](const QDBusMessage& message,
                        std::function<void(const QDBusMessage&)> take) {
    auto* w = new QDBusPendingCallWatcher(session_->asyncCall(message, kAskTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
            [this, number, answers, take = std::move(take)](QDBusPendingCallWatcher* call) {
              call->deleteLater();
              take(call->reply());
              // Failed calls finish too, so the count always goes 3, 2, 1, 0. It is lowered before
              // the number is compared, and a round overtaken by a newer one is dropped whole.
              if (--answers->waiting > 0 || number != asked_) return;
              answered(answers->host, answers->watcher, answers->shell);
            });
  };
  send(hostRegistered(), [answers](const QDBusMessage& r) { answers->host = trueIn(r); });
  send(ownerOf(kWatcher), [answers](const QDBusMessage& r) { answers->watcher = ownerIn(r); });
  send(ownerOf(kShell), [answers](const QDBusMessage& r) { answers->shell = ownerIn(r); });
}

void TrayWatch::answered(bool host, const QString& watcherOwner, const QString& shellOwner) {
  // Starts from the current offer to keep the embedTray that ask() has set.
  StatusPlace::Offer now = offer_;
  now.notifierHost = !watcherOwner.isEmpty() && host;
  now.notifierInShell = now.notifierHost && watcherOwner == shellOwner;
  if (now == offer_) return;
  offer_ = now;
  emit changed();
}

}  // namespace kestrelle::windowing

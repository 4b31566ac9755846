// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/shell_extensions.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include "platform/dashtodock/gnome_settings.h"

namespace kestrelle::DashToDock {
namespace {

constexpr char kShell[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kExtensions[] = "org.gnome.Shell.Extensions";
// ExtensionState.ENABLED in every shell since 3.x.
constexpr double kEnabled = 1;

}  // namespace

const QStringList& dockExtensionUuids() {
  static const QStringList uuids{QString::fromLatin1(kExtensionUuid),
                                 QStringLiteral("ubuntu-dock@ubuntu.com")};
  return uuids;
}

bool extensionRuns(const QVariantMap& info) {
  bool ok = false;
  const double state = info.value(QStringLiteral("state")).toDouble(&ok);
  if (!ok || state != kEnabled) return false;
  const auto enabled = info.constFind(QStringLiteral("enabled"));
  return enabled == info.constEnd() || enabled->toBool();
}

std::optional<bool> dockExtensionRuns(const QDBusConnection& session, int timeoutMs) {
  if (!session.isConnected()) return std::nullopt;
  for (const QString& uuid : dockExtensionUuids()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kShell), QString::fromLatin1(kShellPath),
        QString::fromLatin1(kExtensions), QStringLiteral("GetExtensionInfo"));
    call.setArguments({uuid});
    call.setAutoStartService(false);
    const QDBusMessage reply = session.call(call, QDBus::Block, timeoutMs);
    // A shell that does not answer the first is not waited for again.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    if (reply.arguments().isEmpty()) continue;
    // a{sv}: an unknown uuid answers an empty map.
    QVariantMap info;
    const QVariant argument = reply.arguments().front();
    if (argument.canConvert<QDBusArgument>())
      argument.value<QDBusArgument>() >> info;
    else
      info = argument.toMap();
    if (extensionRuns(info)) return true;
  }
  return false;
}

ShellExtensionsWatch::ShellExtensionsWatch(QDBusConnection session, std::function<void()> maybe)
    : session_(std::move(session)), maybe_(std::move(maybe)) {
  auto* names = new QDBusServiceWatcher(QString::fromLatin1(kShell), session_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(names, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { maybe_(); });
  // From whoever owns the shell's name now and later.
  session_.connect(QString::fromLatin1(kShell), QString::fromLatin1(kShellPath),
                   QString::fromLatin1(kExtensions), QStringLiteral("ExtensionStateChanged"), this,
                   SLOT(stateChanged(QDBusMessage)));
}

void ShellExtensionsWatch::stateChanged(const QDBusMessage& message) {
  // Only the docks' extensions matter; the shell's start changes every extension's state.
  if (!message.arguments().isEmpty() &&
      !dockExtensionUuids().contains(message.arguments().front().toString()))
    return;
  maybe_();
}

}  // namespace kestrelle::DashToDock

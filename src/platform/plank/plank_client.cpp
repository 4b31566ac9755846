// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_client.h"

#include "dock/dock_source.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace kestrelle::Plank {
namespace {

QString titleOf(const QString& uri) {
  const QUrl url(uri);
  if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).completeBaseName();
  // A docklet's URI names it in its host part: docklet://clock.
  return url.host().isEmpty() ? uri : url.host();
}

QString subroleOf(const QString& uri) {
  return uri.startsWith(QLatin1String("file:")) ? QStringLiteral("AXApplicationDockItem")
                                                : QStringLiteral("AXDockExtraDockItem");
}

}  // namespace

// A timeout of zero or less becomes 1 ms, since QtDBus reads -1 as its own much longer default and
// a hung Plank would then hold up read() for that long.
Client::Client(QDBusConnection bus, const Settings* settings, int timeoutMs)
    : bus_(std::move(bus)), settings_(settings), timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}

// Keeps the last damaged reply per method, so repeated reads of the same damage log it once.
// Replies A, A, B, A give three lines, as only the latest is remembered.
void Client::reportUndecodable(const QString& method, const QVariantList& arguments) {
  const QString what = describe(arguments);
  if (logged_.value(method) == what) return;
  logged_.insert(method, what);
  qCWarning(lcPlank).noquote() << "Plank's reply to" << method << "does not decode:" << what;
}

// Blocks until both replies are in or one fails. The merge keeps launchers first and drops later
// repeats: [a, b] and [b, c] become a, b, c, so a running app with a launcher stays at the
// launcher's place.
std::optional<QStringList> Client::uris() {
  if (!bus_.isConnected()) return std::nullopt;
  // Both lists asked at once: one wait for the two replies, and one timeout at most for a Plank
  // that hangs.
  const QStringList methods = {QStringLiteral("GetPersistentApplications"),
                               QStringLiteral("GetTransientApplications")};
  std::vector<QDBusPendingCall> pending;
  for (const QString& method : methods) {
    ++calls_;
    pending.push_back(
        bus_.asyncCall(QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                      QString::fromLatin1(kDockPath),
                                                      QString::fromLatin1(kInterface), method),
                       timeoutMs_));
  }
  QStringList found;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    pending[i].waitForFinished();
    const QDBusMessage reply = pending[i].reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
      qCDebug(lcPlank).noquote() << methods[i] << "failed:" << reply.errorName()
                                 << reply.errorMessage();
      return std::nullopt;
    }
    const std::optional<QStringList> list = decodeUris(reply.arguments());
    if (!list) {
      reportUndecodable(methods[i], reply.arguments());
      return std::nullopt;
    }
    for (const QString& uri : *list) {
      if (!found.contains(uri)) found.append(uri);
    }
  }
  // A list past the limit fails whole instead of being cut, before read() sends a call for each
  // entry.
  if (found.size() > kMaxItems) return std::nullopt;
  return found;
}

// Takes two rounds, as the second needs the URIs of the first: with a timeout of 250 ms it can
// block for about 500, when the lists come just in time and the positions do not.
std::optional<std::vector<PlacedItem>> Client::read() {
  const std::optional<QStringList> listed = uris();
  // Stored before the positions are asked, because readItems() hands this list on to adopt()
  // afterwards.
  readUris_ = listed.value_or(QStringList{});
  if (!listed) return std::nullopt;

  std::vector<LayoutInput> inputs;
  inputs.reserve(listed->size());
  const QString hover = QStringLiteral("GetHoverPosition");
  // Every position asked at once and the replies waited for together: one wake-up for all of
  // them, and a Plank that hangs costs one timeout.
  std::vector<QDBusPendingCall> pending;
  pending.reserve(listed->size());
  for (const QString& uri : *listed) {
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                          QString::fromLatin1(kDockPath),
                                                          QString::fromLatin1(kInterface), hover);
    message.setArguments({uri});
    ++calls_;
    pending.push_back(bus_.asyncCall(message, timeoutMs_));
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    pending[i].waitForFinished();
    const QDBusMessage reply = pending[i].reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
      qCDebug(lcPlank).noquote() << hover << "failed:" << reply.errorName() << reply.errorMessage();
      return std::nullopt;
    }
    const std::optional<Hover> position = decodeHover(reply.arguments());
    if (!position) {
      reportUndecodable(hover, reply.arguments());
      return std::nullopt;
    }
    // Gone between the list and now: the next read sees the dock as it is.
    if (!position->found) continue;
    inputs.push_back({(*listed)[qsizetype(i)], QPoint(position->x, position->y), position->edge});
  }

  return layout(inputs, look());
}

// Without settings the defaults of Look stand. Zoom switched off counts as 0 percent, whatever
// percentage is still stored.
Look Client::look() const {
  Look look;
  if (settings_) {
    const Settings::Values values = settings_->read();
    look.iconSize = values.iconSize;
    look.zoomPercent = values.zoomEnabled ? values.zoomPercent : 0;
  }
  return look;
}

std::optional<std::vector<DockItem>> Client::readItems() {
  std::optional<std::vector<PlacedItem>> items = read();
  adopt(std::move(items), readUris_);
  if (!hasItems_) return std::nullopt;
  return shown_;
}

// Replaces the last read as a whole. hasItems_ tells an empty dock (true, no items) from an absent
// one (false), whose URIs are dropped as well.
void Client::adopt(std::optional<std::vector<PlacedItem>> items, const QStringList& uris) {
  hasItems_ = items.has_value();
  items_ = items ? std::move(*items) : std::vector<PlacedItem>{};
  readUris_ = hasItems_ ? uris : QStringList{};
  shown_.clear();
  shown_.reserve(items_.size());
  for (const PlacedItem& item : items_) {
    // An item that DockSources turns down is left out here but stays in items_, so an index into
    // shown_ need not fit items_.
    if (std::optional<DockItem> shown =
            DockSources::item(titleOf(item.uri), subroleOf(item.uri), item.uri, item.frame))
      shown_.push_back(std::move(*shown));
  }
}

QDBusMessage Client::methodCall(const QString& method) const {
  return QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                        QString::fromLatin1(kDockPath),
                                        QString::fromLatin1(kInterface), method);
}

// The event loop's counterpart of read(): the replies are counted in, and the last list to arrive
// merges both and sends the position calls.
void Client::startRead(int budgetMs, std::function<void(ReadResult)> done) {
  if (!read_.start(budgetMs, bus_.isConnected(), std::move(done),
                   {.kind = ReadResult::Kind::OverBudget, .items = {}, .uris = {}}))
    return;
  QObject* read = read_.context();
  const Read::Ticket ticket = read_.ticket();
  const QStringList methods = {QStringLiteral("GetPersistentApplications"),
                               QStringLiteral("GetTransientApplications")};
  // Shared by both callbacks, which run after this call has returned; the slot index keeps
  // launchers before running apps whichever reply comes first.
  auto lists = std::make_shared<std::vector<std::optional<QStringList>>>(methods.size());
  auto waiting = std::make_shared<int>(int(methods.size()));
  for (int i = 0; i < methods.size(); ++i) {
    ++calls_;
    // The watcher is a child of the read's context, which is also the connection's receiver, so
    // deleting the context ends both.
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(methodCall(methods[i]), budgetMs), read);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, read,
                     [this, ticket, i, methods, lists, waiting](QDBusPendingCallWatcher* w) {
                       // A reply can arrive for a read no longer under way, for instance after the
                       // other list failed; it must not feed or finish a newer one.
                       if (!ticket.live()) return;
                       const QDBusMessage reply = w->reply();
                       if (reply.type() != QDBusMessage::ReplyMessage) {
                         qCDebug(lcPlank).noquote() << methods[i] << "failed:" << reply.errorName()
                                                    << reply.errorMessage();
                         read_.finish({});
                         return;
                       }
                       (*lists)[i] = decodeUris(reply.arguments());
                       if (!(*lists)[i]) {
                         reportUndecodable(methods[i], reply.arguments());
                         read_.finish({});
                         return;
                       }
                       if (--*waiting > 0) return;
                       QStringList found;
                       // Each slot holds a list by now, as a reply that failed or did not decode
                       // returned before the countdown.
                       for (const std::optional<QStringList>& list : *lists) {
                         for (const QString& uri : *list) {
                           if (!found.contains(uri)) found.append(uri);
                         }
                       }
                       if (found.size() > kMaxItems) {
                         read_.finish({});
                       } else {
                         // The positions get only what the lists left of the budget: of 400 ms
                         // with 150 spent, the calls have 250.
                         askHoverPositions(found, read_.left());
                       }
                     });
  }
}

void Client::askHoverPositions(QStringList uris, int budgetMs) {
  // With no calls sent, no reply would come to finish the read, so an empty dock is answered here.
  if (uris.isEmpty()) {
    read_.finish({.kind = ReadResult::Kind::Items, .items = layout({}, look()), .uris = uris});
    return;
  }
  QObject* read = read_.context();
  const Read::Ticket ticket = read_.ticket();
  // Slot i holds the answer for URI i, so the inputs are in dock order however the replies arrive.
  auto positions = std::make_shared<std::vector<Hover>>(uris.size());
  auto waiting = std::make_shared<qsizetype>(uris.size());
  const QString hover = QStringLiteral("GetHoverPosition");
  for (qsizetype i = 0; i < uris.size(); ++i) {
    ++calls_;
    QDBusMessage message = methodCall(hover);
    message.setArguments({uris[i]});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, budgetMs), read);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, read,
        [this, ticket, i, uris, hover, positions, waiting](QDBusPendingCallWatcher* w) {
          if (!ticket.live()) return;
          const QDBusMessage reply = w->reply();
          if (reply.type() != QDBusMessage::ReplyMessage) {
            qCDebug(lcPlank).noquote()
                << hover << "failed:" << reply.errorName() << reply.errorMessage();
            read_.finish({});
            return;
          }
          const std::optional<Hover> position = decodeHover(reply.arguments());
          if (!position) {
            reportUndecodable(hover, reply.arguments());
            read_.finish({});
            return;
          }
          (*positions)[i] = *position;
          // Items not found count down too; otherwise one that vanished would keep the read open
          // until its budget ran out.
          if (--*waiting > 0) return;
          std::vector<LayoutInput> inputs;
          inputs.reserve(uris.size());
          for (qsizetype k = 0; k < uris.size(); ++k) {
            const Hover& p = (*positions)[k];
            // Gone between the list and now: the next read sees the dock as it is.
            if (p.found) inputs.push_back({uris[k], QPoint(p.x, p.y), p.edge});
          }
          // The list goes out whole, including URIs whose item was not found, so it can be longer
          // than the inputs.
          read_.finish(
              {.kind = ReadResult::Kind::Items, .items = layout(inputs, look()), .uris = uris});
        });
  }
}

Client::~Client() = default;

}  // namespace kestrelle::Plank

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/atspi/atspi_read.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <algorithm>

namespace kestrelle::Atspi {
namespace {

// Finds the showing objects of given roles below a scope, either through the arguments of one
// GetMatches call or by an asynchronous walk. The walk runs from start() to askChildren(), which
// asks the role and state of each new child; once both replies are in, described() asks a showing
// child for its own children. call() counts outstanding replies in waiting_, and when a reply
// leaves none, settled() reports what was found. The steps share nodes_ by index, and replies with
// a dead ticket leave it alone.
constexpr int kCallSlackMs = 50;

bool applicationGone(const QString& error) {
  return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

QVariantList matchArguments(const QList<int>& roles) {
  QList<int> roleBits(4, 0);
  // Role 43 sets bit 11 of word 1 (43 / 32 = 1, 43 % 32 = 11). Four words hold 128 bits, so a role
  // has to lie between 0 and 127.
  for (int role : roles) roleBits[role / 32] |= int(1u << (role % 32));
  const QList<int> stateBits{int(1u << kStateShowing), 0};
  constexpr int kAll = 1;
  constexpr int kAny = 2;
  QDBusArgument rule;
  rule.beginStructure();
  rule << stateBits << kAll;
  // The map stays empty but is still opened with its types, which are part of the signature sent.
  rule.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
  rule.endMap();
  rule << kAll << roleBits << kAny << QStringList{} << kAll << false;
  rule.endStructure();
  constexpr uint kCanonical = 1;
  return {QVariant::fromValue(rule), kCanonical, 0, true};
}

ChildrenWalk::ChildrenWalk(QDBusConnection bus, Limits limits)
    : bus_(std::move(bus)), limits_(limits) {}

void ChildrenWalk::start(const ObjectRef& scope, QList<int> roles, int budgetMs,
                         std::function<void(Result)> done) {
  nodes_.clear();
  waiting_ = 0;
  roles_ = std::move(roles);
  if (!read_.start(budgetMs, bus_.isConnected(), std::move(done),
                   {.kind = Result::Kind::OverBudget, .found = {}}))
    return;
  // The scope itself is gone into whatever it is.
  nodes_.push_back({.ref = scope, .showing = true});
  askChildren(0);
}

void ChildrenWalk::call(const ObjectRef& of, const QString& method, Reply reply) {
  const QDBusMessage message =
      QDBusMessage::createMethodCall(of.service, of.path, QString::fromLatin1(kAccessible), method);
  ++calls_;
  ++waiting_;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, read_.left() + kCallSlackMs),
                                              read_.context());
  const Read::Ticket ticket = read_.ticket();
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished, read_.context(),
      [this, ticket, method, reply = std::move(reply)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Checked before the count is touched: a late reply of a dropped walk would otherwise
        // lower waiting_ for the new one.
        if (!ticket.live()) return;
        --waiting_;
        const QDBusMessage answer = w->reply();
        if (answer.type() != QDBusMessage::ReplyMessage && applicationGone(answer.errorName()))
          return fail(method + QLatin1String(" failed: ") + answer.errorName());
        reply(valuesOf(answer));
        // Tested only after reply() has run, since it may send more calls: a scope with three new
        // children takes waiting_ from 1 to 0 and then to 6. It may also have failed the walk.
        if (ticket.live() && waiting_ == 0) settled();
      });
}

void ChildrenWalk::askChildren(std::size_t node) {
  call(nodes_[node].ref, QStringLiteral("GetChildren"),
       [this, node](std::optional<QVariantList> reply) {
         const std::optional<std::vector<ObjectRef>> refs =
             reply ? decodeRefs(*reply) : std::nullopt;
         // The scope that answers nothing is no tree; an object below it gone meanwhile is
         // left out.
         if (!refs) {
           if (node == 0) fail(QStringLiteral("GetChildren of the scope does not decode"));
           return;
         }
         for (const ObjectRef& ref : *refs) {
           const bool seen = std::any_of(nodes_.begin(), nodes_.end(),
                                         [&ref](const Node& n) { return n.ref == ref; });
           if (seen) continue;
           if (nodes_.size() >= limits_.maxObjects)
             return fail(
                 QStringLiteral("more than %1 objects below the scope").arg(limits_.maxObjects));
           const std::size_t child = nodes_.size();
           // Later replies capture the index, not a reference, because growing nodes_ may move its
           // elements.
           nodes_.push_back({.ref = ref, .depth = nodes_[node].depth + 1});
           nodes_[node].children.push_back(child);
           call(ref, QStringLiteral("GetRole"), [this, child](std::optional<QVariantList> role) {
             nodes_[child].role = role ? decodeRole(*role) : std::nullopt;
             described(child);
           });
           call(ref, QStringLiteral("GetState"), [this, child](std::optional<QVariantList> state) {
             nodes_[child].showing = (state ? decodeShowing(*state) : std::nullopt).value_or(false);
             described(child);
           });
         }
       });
}

void ChildrenWalk::described(std::size_t node) {
  // Role and state come in either order, so only the second answer goes on. A missing role does
  // not stop the descent; a missing state counts as hidden.
  if (++nodes_[node].answers < 2 || !nodes_[node].showing) return;
  if (nodes_[node].depth >= limits_.maxDepth)
    return fail(QStringLiteral("a tree deeper than %1").arg(limits_.maxDepth));
  askChildren(node);
}

void ChildrenWalk::settled() {
  Result result{.kind = Result::Kind::Found, .found = {}};
  // Depth first from the scope: the tree's order, whatever order the replies came in.
  std::vector<std::size_t> stack{0};
  while (!stack.empty()) {
    const Node& n = nodes_[stack.back()];
    stack.pop_back();
    if (&n != &nodes_.front() && n.showing && n.role && roles_.contains(*n.role))
      result.found.push_back(n.ref);
    // Pushed in reverse so that the first child is popped first: a scope with children A and B,
    // where A holds C, is visited as A, C, B.
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  read_.finish(std::move(result));
}

void ChildrenWalk::fail(const QString& why) {
  qCDebug(lcAtspi).noquote() << why;
  // A default Result is Failed with nothing found.
  read_.finish({});
}

}  // namespace kestrelle::Atspi

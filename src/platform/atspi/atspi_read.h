// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/atspi/atspi_reply.h"
#include "platform/cancellable_read.h"

namespace kestrelle::Atspi {

// Collection.GetMatches' arguments for everything below a scope that is SHOWING and has one of
// `roles` (any role where none is given), in the tree's order: one call for a whole dock, where
// the toolkit has the Collection interface (GNOME Shell's St does).
QVariantList matchArguments(const QList<int>& roles);

// The same search where the toolkit has no Collection (Qt's bridge): the tree walked down from
// the scope with GetChildren, each object's role and state asked, and only SHOWING objects gone
// into, so that a hidden panel's buttons are neither asked nor found. Every call of one depth goes
// out at once, with the time left of the walk's budget. An object met twice (a tree that loops)
// is taken once; a tree deeper or larger than the limits fails the walk rather than running on.
// An object gone meanwhile is left out; the application gone fails the walk.
struct WalkLimits {
  int maxDepth = 16;
  std::size_t maxObjects = 4096;
};
class ChildrenWalk {
 public:
  struct Result {
    enum class Kind { Found, Failed, OverBudget } kind = Kind::Failed;
    std::vector<ObjectRef> found;  // in the tree's order
  };
  using Limits = WalkLimits;

  explicit ChildrenWalk(QDBusConnection bus, Limits limits = Limits());
  ChildrenWalk(const ChildrenWalk&) = delete;
  ChildrenWalk& operator=(const ChildrenWalk&) = delete;

  // Drops a walk under way; `done` is called once, from the event loop.
  void start(const ObjectRef& scope, QList<int> roles, int budgetMs,
             std::function<void(Result)> done);
  bool walking() const { return read_.active(); }
  quint64 callCount() const { return calls_; }

 private:
  struct Node {
    ObjectRef ref;
    int depth = 0;
    std::vector<std::size_t> children;
    std::optional<int> role;
    bool showing = false;
    int answers = 0;  // of its role and state
  };
  using Read = CancellableRead<Result>;
  using Reply = std::function<void(std::optional<QVariantList>)>;
  void call(const ObjectRef& of, const QString& method, Reply reply);
  void askChildren(std::size_t node);
  void described(std::size_t node);
  void settled();
  void fail(const QString& why);

  QDBusConnection bus_;
  Limits limits_;
  Read read_;
  QList<int> roles_;
  std::vector<Node> nodes_;
  int waiting_ = 0;
  quint64 calls_ = 0;
};

}  // namespace kestrelle::Atspi

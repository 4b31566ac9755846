// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/atspi/atspi_reply.h"
#include "platform/cancellable_read.h"

class QDBusMessage;

namespace kestrelle::Atspi {

// Reads GNOME Shell's dock buttons over the accessibility bus, never waiting: every call is
// asynchronous with the time left of the read's budget, and a read answers once, from the event
// loop.
//
// The shell is found once (the registry's application named "gnome-shell"), and so is each dock
// container: the grandparent of a SHOWING toggle button ("Show Applications") under which the
// SHOWING push buttons have names. That anchor holds in every position and size, carries no
// translated text, and leaves out the top bar, whose one toggle (Activities) is nameless. Each
// read is then one GetMatches per container (push and toggle buttons that are SHOWING: the
// overview's hidden copies are not) and a name and screen extents per button, all sent at once;
// the icon inside a button of a size not seen before is measured once (see measureIcons).
// A read that fails forgets the containers, and one that finds the shell gone forgets the shell:
// the next read looks again, so a restarted shell is found by the read after it.
// The extents of each dock's first button as one rectangle, which moves when any dock does;
// absent when any of them is.
std::optional<QRect> unitedFirstButtons(const std::vector<std::optional<QRect>>& extents);

class DockClient : public QObject {
  Q_OBJECT
 public:
  using Button = Atspi::Button;
  struct ReadResult {
    enum class Kind { Buttons, Failed, OverBudget } kind = Kind::Failed;
    std::vector<Button> buttons;
  };

  // `bus` is the accessibility bus (see connectAccessibilityBus()).
  explicit DockClient(QDBusConnection bus, QObject* parent = nullptr);
  ~DockClient() override;

  void startRead(int budgetMs, std::function<void(ReadResult)> done);
  bool reading() const { return read_.active(); }
  // The first button of each dock of the last read asked for its extents alone: one call a dock,
  // for telling that a dock slid away or back, which the shell announces with no event. `done`
  // gets them united (absent when a call fails); nothing is asked while a read or another probe
  // is under way, or before a read found a button.
  void probe(int timeoutMs, std::function<void(std::optional<QRect>)> done);

  // The shell's name on the accessibility bus while known: events are taken from it only.
  QString shell() const { return shell_; }
  quint64 callCount() const { return calls_; }

  // A connection of its own to the accessibility bus at `address` (org.a11y.Bus's GetAddress).
  static QDBusConnection connectTo(const QString& address);

 signals:
  // The shell on the bus changed (found, gone or replaced): events may need registering again.
  void shellChanged(const QString& shell);

 private:
  using Read = CancellableRead<ReadResult>;
  using Reply = std::function<void(const QVariantList&)>;
  void call(const QString& service, const QString& path, const char* interface,
            const QString& method, const QVariantList& arguments, Reply reply,
            bool tolerant = false);
  void findShell();
  void findContainers();
  void tryCandidate(std::vector<ObjectRef> toggles, std::size_t index);
  void readContainers();
  void readButtons(std::vector<ObjectRef> buttons);
  void measureIcons(std::vector<std::pair<ObjectRef, Button>> found);
  void matches(const ObjectRef& scope, QList<int> roles,
               std::function<void(std::vector<ObjectRef>)> found);
  void fail(const QString& why, const QString& error = {});
  void logOnce(const QString& problem);
  void finishRead(ReadResult result);
  void setShell(const QString& shell);

  QDBusConnection bus_;
  quint64 calls_ = 0;
  QString shell_;
  std::vector<ObjectRef> containers_;
  // Where the icon lies inside a button of each size, from the button's top-left (empty: none).
  std::vector<std::pair<QSize, QRect>> insets_;
  std::vector<Button> collected_;
  std::size_t containerIndex_ = 0;
  Read read_;
  std::vector<ObjectRef> probed_;  // each dock's first button
  bool probing_ = false;
  QDBusServiceWatcher shellWatcher_;
  QString lastProblem_;
};

}  // namespace kestrelle::Atspi

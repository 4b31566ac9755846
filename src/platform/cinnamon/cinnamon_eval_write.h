// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Writing the pinned apps of Cinnamon's grouped window list. The applet reads its list from its
// settings only when told to, and a write of its settings file is not taken; the one way that is
// applied at once and saved is the shell's own org.Cinnamon.Eval: set the applet's "pinned-apps"
// and have it reload its favourites. The script is fixed text; what comes from outside (the ids,
// the applet's instance) goes in only as JSON literals of values checked first, so that no input
// can change what the script does.
namespace kestrelle::Cinnamon::PinnedWrite {

inline constexpr char appletUuid[] = "grouped-window-list@cinnamon.org";
inline constexpr char pinnedKey[] = "pinned-apps";

// A desktop id as the script takes one: ASCII letters, digits, '-', '_' and '.', ending in
// ".desktop", and a valid desktop id (no folder part, not hidden). Anything else is refused
// before a script is made, even where Cinnamon might show it.
bool isDesktopId(const QString& id);
// An applet instance as Cinnamon numbers them: one to nine decimal digits.
bool isInstance(const QString& instance);

struct Request {
  QString instance;      // the applet's instance id ("2")
  QStringList expected;  // the list the change starts from: a list that differs is left alone
  QStringList ids;       // the new list
  // CLOCK_MONOTONIC in microseconds, as GLib tells it in the shell: a script that starts later
  // changes nothing, so that a call the caller gave up on cannot still change the list.
  qint64 notAfterUs = 0;
};

// The script for the request, or absent when an id or the instance is not of their kind.
std::optional<QByteArray> script(const Request& request);

enum class Result {
  Stored,   // saved and shown
  Late,     // the shell ran it after the caller's deadline: nothing changed
  Gone,     // no such applet instance runs
  Changed,  // the list was not `expected` (moved meanwhile): nothing changed
  Unsaved,  // the applet's settings file did not take it: put back, nothing changed
  Failed,   // the script failed, or the answer is not one it gives: nothing changed
  NoAnswer  // no answer in time (or no shell on the bus)
};

struct Checked {
  Result result = Result::Failed;
  QString detail;  // for the log: what the answer was, shortened
};

// What an Eval answer says of a write of `ids`. Only an answer of exactly the script's shape that
// reports the list as `ids` counts as stored.
Checked check(bool success, const QString& answer, const QStringList& ids);

}  // namespace kestrelle::Cinnamon::PinnedWrite

namespace kestrelle::Cinnamon {

// The asynchronous client of the write: one Eval call, bounded in time, answered once from the
// event loop. Nothing waits on it.
class EvalWrite : public QObject {
 public:
  static constexpr int kTimeoutMs = 3000;

  explicit EvalWrite(QDBusConnection bus, int timeoutMs = kTimeoutMs, QObject* parent = nullptr);

  using Done = std::function<void(const PinnedWrite::Checked&)>;
  // Sends the new list; `done` runs once, later, with what the answer says (NoAnswer when none
  // came in time). False, with nothing sent and `done` never run, when an id or the instance is
  // refused. An answer that comes after this object's end is dropped.
  bool send(const QString& instance, const QStringList& expected, const QStringList& ids,
            Done done);

 private:
  QDBusConnection bus_;
  int timeoutMs_;
};

}  // namespace kestrelle::Cinnamon

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "dock/plasma_sort.h"

// Plasma's own scripting (org.kde.PlasmaShell.evaluateScript), the one way plasmashell takes a
// task manager's launchers while it runs: it ignores the file being edited under it. The scripts
// are built here from data, never from text pasted in: every launcher is checked against the
// characters a launcher entry is made of and written as a JavaScript string literal, so that no
// list read from anywhere can change what a script does.
namespace kestrelle::Plasma::Script {

// The task manager applets a script looks for.
inline constexpr char iconTasks[] = "org.kde.plasma.icontasks";
inline constexpr char taskManager[] = "org.kde.plasma.taskmanager";

// Whether a launcher entry is made only of the characters desktop ids, "applications:" and
// "file://" URLs (percent-encoded) and "preferred://" entries use: ASCII letters, digits and
// ._-+:/@%~. Anything else (a quote, a backslash, a comma, a space, a control or non-ASCII
// character) is refused, and a list holding one is neither sorted nor written.
bool isSafeLauncher(const QString& launcher);
// The launcher as a double-quoted JavaScript string literal; absent when it is not safe.
std::optional<QString> literal(const QString& launcher);

// Reads every task manager on every panel: its panel, its id and its launchers.
QString readScript();
// The answer of readScript: absent when it is not the answer that script gives, or a list holds
// a launcher that is not safe (it could not be written back as it is).
std::optional<QList<PlasmaSort::Applet>> parseRead(const QString& answer);

// One task manager's list to write, with the list it must still hold: a list the user changed in
// the meantime is not overwritten.
struct Change {
  PlasmaSort::Applet before;
  QStringList after;
};
// Checks every task manager still holds its `before` list, then writes each new list: the empty
// list first and then the new one, since plasmashell saves an order-only change but does not show
// it. Nothing is written when any check fails (the script throws). Absent when a launcher is not
// safe.
std::optional<QString> writeScript(const QList<Change>& changes);
// Whether the answer of writeScript says every list now reads as written.
bool parseWrite(const QString& answer, const QList<Change>& changes);

// How a call went.
struct Answer {
  enum class Kind {
    Answered,  // `text` holds what the script printed
    Refused,   // plasmashell answered with an error (the script threw, or no shell runs)
    TimedOut,  // no answer within the budget: the script may still run
  };
  Kind kind = Kind::Refused;
  QString text;
};

// Sends scripts to plasmashell on a session bus and hands their answer to the callback from the
// event loop, never waiting for it: each call is bounded by its budget.
class Client : public QObject {
  Q_OBJECT
 public:
  explicit Client(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  void evaluate(const QString& script, int budgetMs, std::function<void(const Answer&)> done);

 private:
  QDBusConnection bus_;
};

// The service and object plasmashell answers on.
inline constexpr char service[] = "org.kde.plasmashell";
inline constexpr char path[] = "/PlasmaShell";
inline constexpr char interface[] = "org.kde.PlasmaShell";

}  // namespace kestrelle::Plasma::Script

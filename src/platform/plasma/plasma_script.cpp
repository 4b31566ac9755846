// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_script.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <utility>

namespace kestrelle::Plasma::Script {
namespace {

// Builds the JavaScript that plasmashell runs to read and rewrite the launchers of its task
// managers, checks what those scripts print, and carries a script over D-Bus within a time budget.
// parseRead takes what readScript prints; its lists, as each Change's "before", go into
// writeScript, whose answer parseWrite holds against the same changes in the same order.
// isSafeLauncher guards both directions: a list with an unsafe entry is neither accepted from an
// answer nor put into a script. The builders and parsers keep no state, and only Client touches
// the bus.
Q_LOGGING_CATEGORY(lcScript, "kestrelle.plasma.script", QtInfoMsg)

// The mark every answer of ours carries, so that output of anything else is never taken for one.
constexpr char kMark[] = "kestrelle";

// What a script's list normalises to before it is compared: plasmashell 5.27 hands a list setting
// to scripts as its stored text (entries joined by commas, a comma inside one escaped), a later
// one may hand an array.
constexpr char kNormalise[] =
    "function kestrelleList(l) {"
    " if (Array.isArray(l)) return l.map(String);"
    " var s = String(l === undefined || l === null ? '' : l);"
    " return s === '' ? [] : [s]; }";

// The text as stored by plasmashell: split at the commas. A backslash would be an escaped
// character, which no safe launcher has: such a list is refused as a whole.
std::optional<QStringList> splitStored(const QString& text) {
  // Splitting an empty text would give one empty entry, which isSafeLauncher refuses; a task
  // manager without launchers must read as an empty list instead.
  if (text.isEmpty()) return QStringList{};
  if (text.contains(u'\\')) return std::nullopt;
  return text.split(u',');
}

// Flattens both shapes kestrelleList can print: ["a,b"], the stored text, and ["a","b"], a real
// array, each come out as a, b. One bad entry fails the whole list, since a list with an entry
// dropped would later be written back without it.
std::optional<QStringList> listOf(const QJsonValue& value) {
  QStringList out;
  if (!value.isArray()) return std::nullopt;
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isString()) return std::nullopt;
    // An array of one is the stored text; each entry of it is split as plasmashell stores it.
    const std::optional<QStringList> parts = splitStored(item.toString());
    if (!parts) return std::nullopt;
    out.append(*parts);
  }
  // Checked after the split, so an empty entry, as in "a,,b", is refused here too.
  for (const QString& launcher : out)
    if (!isSafeLauncher(launcher)) return std::nullopt;
  return out;
}

// A missing or non-numeric mark reads as 0 through toInt, so it fails the same test as a wrong
// one.
std::optional<QJsonObject> marked(const QString& answer) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(answer.trimmed().toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject object = doc.object();
  if (object.value(QLatin1String(kMark)).toInt() != 1) return std::nullopt;
  return object;
}

// Every launcher must have passed isSafeLauncher: literal's result is dereferenced unchecked.
// writeScript makes sure of it with allSafe before calling.
QString arrayLiteral(const QStringList& launchers) {
  QStringList items;
  for (const QString& l : launchers) items.append(*literal(l));
  return u'[' + items.join(u',') + u']';
}

// An empty list passes, so a change may start from or end in no launchers.
bool allSafe(const QStringList& launchers) {
  return std::all_of(launchers.cbegin(), launchers.cend(), isSafeLauncher);
}

}  // namespace

// An allowlist of ASCII characters. It leaves out the comma, which separates stored entries, and
// the quote, backslash and line break, which could end or alter a string literal in a script.
bool isSafeLauncher(const QString& launcher) {
  if (launcher.isEmpty()) return false;
  for (const QChar c : launcher) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    u == '.' || u == '_' || u == '-' || u == '+' || u == ':' || u == '/' ||
                    u == '@' || u == '%' || u == '~';
    if (!ok) return false;
  }
  return true;
}

std::optional<QString> literal(const QString& launcher) {
  if (!isSafeLauncher(launcher)) return std::nullopt;
  // The safe characters need no escape inside double quotes; "/" is escaped anyway so that no
  // "</" or "*/" can ever stand in a script.
  QString out = QStringLiteral("\"");
  for (const QChar c : launcher) {
    if (c == u'/')
      out += QLatin1String("\\/");
    else
      out += c;
  }
  return out + u'"';
}

QString readScript() {
  return QString::fromLatin1(kNormalise) +
         QStringLiteral(
             " var kestrelleOut = [];"
             " panels().forEach(function (p) {"
             "  p.widgets().forEach(function (w) {"
             "   if (w.type !== \"%1\" && w.type !== \"%2\") return;"
             "   w.currentConfigGroup = [\"General\"];"
             "   kestrelleOut.push({containment: p.id, applet: w.id,"
             " launchers: kestrelleList(w.readConfig(\"launchers\"))});"
             "  });"
             " });"
             " print(JSON.stringify({%3: 1, applets: kestrelleOut}));")
             .arg(QLatin1String(iconTasks), QLatin1String(taskManager), QLatin1String(kMark));
}

// No task managers gives an empty list, while nullopt means the answer can't be relied on. A
// single malformed entry refuses the whole answer, so a caller can't take a partial read for a
// full one.
std::optional<QList<PlasmaSort::Applet>> parseRead(const QString& answer) {
  const std::optional<QJsonObject> object = marked(answer);
  if (!object) return std::nullopt;
  const QJsonValue applets = object->value(QLatin1String("applets"));
  if (!applets.isArray()) return std::nullopt;
  QList<PlasmaSort::Applet> out;
  for (const QJsonValue& entry : applets.toArray()) {
    const QJsonObject fields = entry.toObject();
    const QJsonValue c = fields.value(QLatin1String("containment"));
    const QJsonValue a = fields.value(QLatin1String("applet"));
    if (!c.isDouble() || !a.isDouble()) return std::nullopt;
    const std::optional<QStringList> launchers = listOf(fields.value(QLatin1String("launchers")));
    if (!launchers) return std::nullopt;
    out.append({c.toInt(), a.toInt(), *launchers});
  }
  return out;
}

// The script works in two passes: the first finds every applet and compares its list, throwing on
// a mismatch, and only then does the second write. Merging them could leave some task managers
// rewritten when a later one has changed. Comparing joined text makes the stored ["a,b"] equal to
// a "before" of ["a","b"], which is unambiguous because no safe launcher holds a comma.
std::optional<QString> writeScript(const QList<Change>& changes) {
  QStringList entries;
  for (const Change& change : changes) {
    if (!allSafe(change.before.launchers) || !allSafe(change.after)) return std::nullopt;
    // The ids are filled in first and both lists together in one arg call: a launcher may contain
    // "%4", which a further arg call would take for a placeholder.
    entries.append(QStringLiteral("{containment: %1, applet: %2, before: %3, after: %4}")
                       .arg(change.before.containment)
                       .arg(change.before.applet)
                       .arg(arrayLiteral(change.before.launchers), arrayLiteral(change.after)));
  }
  return QString::fromLatin1(kNormalise) +
         QStringLiteral(
             " var kestrelleChanges = [%1];"
             " var kestrelleApplets = kestrelleChanges.map(function (c) {"
             "  var p = panelById(c.containment);"
             "  var w = p ? p.widgetById(c.applet) : null;"
             "  if (!w || (w.type !== \"%2\" && w.type !== \"%3\"))"
             "   throw new Error(\"kestrelle: the task manager is gone\");"
             "  w.currentConfigGroup = [\"General\"];"
             "  if (kestrelleList(w.readConfig(\"launchers\")).join(\",\") !== "
             "c.before.join(\",\"))"
             "   throw new Error(\"kestrelle: the launchers changed\");"
             "  return w;"
             " });"
             " var kestrelleWritten = kestrelleApplets.map(function (w, i) {"
             "  w.writeConfig(\"launchers\", []);"
             "  w.writeConfig(\"launchers\", kestrelleChanges[i].after);"
             "  return kestrelleList(w.readConfig(\"launchers\"));"
             " });"
             " print(JSON.stringify({%4: 1, written: kestrelleWritten}));")
             .arg(entries.join(u','), QLatin1String(iconTasks), QLatin1String(taskManager),
                  QLatin1String(kMark));
}

// Compares the lists read back after writing, not merely that the script ran. The script's map
// keeps the order of the changes, so entry i belongs to change i.
bool parseWrite(const QString& answer, const QList<Change>& changes) {
  const std::optional<QJsonObject> object = marked(answer);
  if (!object) return false;
  const QJsonArray written = object->value(QLatin1String("written")).toArray();
  if (written.size() != changes.size()) return false;
  for (qsizetype i = 0; i < changes.size(); ++i) {
    const std::optional<QStringList> list = listOf(written.at(i));
    if (!list || *list != changes.at(i).after) return false;
  }
  return true;
}

Client::Client(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

// Returns at once; the answer reaches "done" later. The watcher is a child of the client, so
// destroying the client first drops the call's answer and "done" is not run.
void Client::evaluate(const QString& script, int budgetMs,
                      std::function<void(const Answer&)> done) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                     QLatin1String(interface), QStringLiteral("evaluateScript"));
  call << script;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, budgetMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [done = std::move(done)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QString> reply = *w;
            // Valid only if the reply carries a string; a reply of another type goes down the
            // error path as Refused.
            if (reply.isValid()) {
              done({Answer::Kind::Answered, reply.value()});
              return;
            }
            const QDBusError error = reply.error();
            qCInfo(lcScript).noquote() << "plasmashell did not take a script:" << error.name()
                                       << error.message().left(200);
            // Without an answer the script may still have run or may run yet, so these errors are
            // kept apart from a refusal. NoReply belongs here as well, as D-Bus also reports an
            // expired wait under that name.
            const bool late = error.type() == QDBusError::Timeout ||
                              error.type() == QDBusError::NoReply ||
                              error.type() == QDBusError::TimedOut;
            done({late ? Answer::Kind::TimedOut : Answer::Kind::Refused, error.message()});
          });
}

}  // namespace kestrelle::Plasma::Script

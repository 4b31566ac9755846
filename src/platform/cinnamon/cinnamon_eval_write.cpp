// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_eval_write.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <chrono>
#include <utility>

#include "dock/desktop_id.h"

namespace kestrelle::Cinnamon::PinnedWrite {
namespace {

// The applet's answer is a short list of ids; anything much larger is not its answer.
constexpr qsizetype kMaxAnswer = 256 * 1024;

// Fixed text, called with the arguments' JSON literals appended. The deadline comes first so that a
// late script touches nothing; the list is compared before it is set, and a settings file that does
// not take it gets the value it had back (Cinnamon keeps the new value in memory even when
// saving it fails).
constexpr char kScript[] = R"js((function (instance, expected, ids, notAfter) {
  if (imports.gi.GLib.get_monotonic_time() > notAfter) return {done: false, why: 'late'};
  const list = imports.ui.appletManager.getRunningInstancesForUuid('grouped-window-list@cinnamon.org')
      .find((a) => String(a.instance_id) === instance);
  if (!list) return {done: false, why: 'gone'};
  const settings = list.settings;
  const now = settings.getValue('pinned-apps');
  if (JSON.stringify(now) !== JSON.stringify(expected)) return {done: false, why: 'changed'};
  try {
    settings.setValue('pinned-apps', ids);
  } catch (e) {
    try { settings.setValue('pinned-apps', now); } catch (ignored) {}
    return {done: false, why: 'unsaved'};
  }
  let shown = true;
  try { list.updateFavorites(); } catch (e) { shown = false; }
  return {done: true, shown: shown, pinned: settings.getValue('pinned-apps')};
}))js";

QByteArray literal(const QStringList& ids) {
  return QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
}

QByteArray literal(const QString& text) {
  // A one-element array, serialised and unwrapped: the serializer quotes the string.
  const QByteArray array = literal(QStringList{text});
  return array.mid(1, array.size() - 2);
}

QString shortened(const QString& answer) {
  return answer.size() > 200 ? answer.left(200) + QStringLiteral("…") : answer;
}

}  // namespace

bool isDesktopId(const QString& id) {
  static const QRegularExpression allowed(QStringLiteral("\\A[A-Za-z0-9_.-]+\\.desktop\\z"));
  return id.size() <= 255 && allowed.match(id).hasMatch() && DesktopId::isValid(id);
}

bool isInstance(const QString& instance) {
  static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
  return digits.match(instance).hasMatch();
}

std::optional<QByteArray> script(const Request& request) {
  if (!isInstance(request.instance)) return std::nullopt;
  for (const QStringList* list : {&request.expected, &request.ids})
    for (const QString& id : *list)
      if (!isDesktopId(id)) return std::nullopt;
  // Each argument is a value checked above, serialised by the JSON writer, and only appended:
  // no text of its own reaches the script's body.
  return QByteArray(kScript) + '(' + literal(request.instance) + ", " + literal(request.expected) +
         ", " + literal(request.ids) + ", " + QByteArray::number(request.notAfterUs) + ')';
}

Checked check(bool success, const QString& answer, const QStringList& ids) {
  const QString detail = shortened(answer);
  if (!success || answer.size() > kMaxAnswer) return {Result::Failed, detail};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return {Result::Failed, detail};
  const QJsonObject o = doc.object();
  const QJsonValue done = o.value(QLatin1String("done"));
  if (!done.isBool()) return {Result::Failed, detail};
  if (!done.toBool()) {
    const QString why = o.value(QLatin1String("why")).toString();
    if (why == QLatin1String("late")) return {Result::Late, detail};
    if (why == QLatin1String("gone")) return {Result::Gone, detail};
    if (why == QLatin1String("changed")) return {Result::Changed, detail};
    if (why == QLatin1String("unsaved")) return {Result::Unsaved, detail};
    return {Result::Failed, detail};
  }
  const QJsonValue pinned = o.value(QLatin1String("pinned"));
  if (!pinned.isArray()) return {Result::Failed, detail};
  QStringList now;
  for (const QJsonValue& v : pinned.toArray()) {
    if (!v.isString()) return {Result::Failed, detail};
    now.append(v.toString());
  }
  // Stored is only what the applet now holds as asked; the applet drops duplicates itself, and
  // Kestrelle never sends any.
  return {now == ids ? Result::Stored : Result::Failed, detail};
}

}  // namespace kestrelle::Cinnamon::PinnedWrite

namespace kestrelle::Cinnamon {
namespace {

Q_LOGGING_CATEGORY(lcEvalWrite, "kestrelle.cinnamon.write", QtInfoMsg)

// The script's deadline falls this long before the call's: a script that starts just in time has
// room to answer before the caller stops waiting.
constexpr int kDeadlineMarginMs = 500;

qint64 monotonicUs() {
  using namespace std::chrono;
  // GLib's monotonic time is CLOCK_MONOTONIC too, on the same machine as the shell's bus.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EvalWrite::EvalWrite(QDBusConnection bus, int timeoutMs, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), timeoutMs_(timeoutMs) {}

bool EvalWrite::send(const QString& instance, const QStringList& expected, const QStringList& ids,
                     Done done) {
  const qint64 deadline = monotonicUs() + qint64(qMax(0, timeoutMs_ - kDeadlineMarginMs)) * 1000;
  const std::optional<QByteArray> text = PinnedWrite::script(
      {.instance = instance, .expected = expected, .ids = ids, .notAfterUs = deadline});
  if (!text) {
    qCWarning(lcEvalWrite) << "Refused to write a pinned list holding something that is not a "
                              "desktop id, or to an applet instance that is not a number";
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.Cinnamon"), QStringLiteral("/org/Cinnamon"),
      QStringLiteral("org.Cinnamon"), QStringLiteral("Eval"));
  call << QString::fromUtf8(*text);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [ids, done = std::move(done)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<bool, QString> reply = *w;
            PinnedWrite::Checked checked;
            if (reply.isError()) {
              checked = {PinnedWrite::Result::NoAnswer, reply.error().message()};
            } else {
              checked = PinnedWrite::check(reply.argumentAt<0>(), reply.argumentAt<1>(), ids);
            }
            if (checked.result != PinnedWrite::Result::Stored)
              qCInfo(lcEvalWrite).noquote()
                  << "The pinned apps were not written:" << checked.detail;
            done(checked);
          });
  return true;
}

}  // namespace kestrelle::Cinnamon

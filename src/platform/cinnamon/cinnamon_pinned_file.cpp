// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_pinned_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tuple>

#include "platform/cinnamon/cinnamon_eval_write.h"
#include "settings/paths.h"
#include "settings/regular_file.h"

namespace kestrelle::Cinnamon::PinnedFile {
namespace {

// The applet's file is about ten kilobytes with every one of its settings.
constexpr qint64 kMaxBytes = 1 << 20;

// The callers mark their texts with QT_TRANSLATE_NOOP under the same "Sort" context, as this
// lookup sees only a variable. Absent ids are what tell a failure from an empty list.
Read problem(const char* text) {
  return {.ids = std::nullopt, .problem = QCoreApplication::translate("Sort", text)};
}

}  // namespace

QString folder() {
  return Paths::configHome() + QStringLiteral("/cinnamon/spices/") +
         QLatin1String(PinnedWrite::appletUuid);
}

// The instance goes into the name unchecked, so it has to pass isInstance first, as those from
// listInstance do.
QString path(const QString& instance) {
  return folder() + '/' + instance + QStringLiteral(".json");
}

// All or nothing: one bad entry refuses the whole list, so a partial list is never returned. An
// empty array gives an empty list and no problem.
Read parse(const QByteArray& content) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return problem(QT_TRANSLATE_NOOP("Sort", "is not a settings file that reads (damaged JSON)"));
  const QJsonValue setting = doc.object().value(QLatin1String(PinnedWrite::pinnedKey));
  // A missing key or a setting of another type turns into an empty object here, so the one test
  // below covers both levels.
  const QJsonValue value = setting.toObject().value(QLatin1String("value"));
  if (!setting.isObject() || !value.isArray())
    return problem(QT_TRANSLATE_NOOP(
        "Sort", "holds no list of pinned apps (\"pinned-apps\" with its \"value\")"));
  QStringList ids;
  for (const QJsonValue& id : value.toArray()) {
    if (!id.isString() || !PinnedWrite::isDesktopId(id.toString()))
      return problem(QT_TRANSLATE_NOOP("Sort", "lists a pinned app that is not a desktop id"));
    ids.append(id.toString());
  }
  return {.ids = ids, .problem = {}};
}

Read read(const QString& path) {
  RegularFile::Problem problem = RegularFile::Problem::none;
  const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxBytes, 0, &problem);
  if (!bytes) return {.ids = std::nullopt, .problem = RegularFile::describe(problem)};
  return parse(*bytes);
}

// The lowest place wins, compared by panel number, then zone, then order:
// "panel1:right:0:<uuid>:7" is (1, 2, 0) and "panel1:left:3:<uuid>:2" is (1, 0, 3), so the answer
// is "2". Absent when no entry qualifies.
std::optional<QString> listInstance(const QStringList& enabledApplets) {
  // Cinnamon's zones of a panel, as they stand from left to right (or top to bottom).
  const QStringList zones{QStringLiteral("left"), QStringLiteral("center"),
                          QStringLiteral("right")};
  std::optional<std::tuple<int, int, int>> best;
  std::optional<QString> out;
  for (const QString& entry : enabledApplets) {
    const QStringList f = entry.split(':');
    if (f.size() < 5 || f.at(3) != QLatin1String(PinnedWrite::appletUuid)) continue;
    bool panelOk = false, orderOk = false;
    const QString panel = f.at(0);
    // Without the prefix, or with no number after it, panelOk stays false and the entry is skipped
    // below.
    const int number = panel.startsWith(QLatin1String("panel")) ? panel.mid(5).toInt(&panelOk) : 0;
    const int order = f.at(2).toInt(&orderOk);
    const int zone = int(zones.indexOf(f.at(1)));
    if (!panelOk || !orderOk || zone < 0 || !PinnedWrite::isInstance(f.at(4))) continue;
    const std::tuple<int, int, int> place{number, zone, order};
    // Strictly less, so of two entries with the same place the first one listed stays.
    if (!best || place < *best) {
      best = place;
      out = f.at(4);
    }
  }
  return out;
}

}  // namespace kestrelle::Cinnamon::PinnedFile

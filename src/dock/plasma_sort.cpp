// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/plasma_sort.h"

#include <QUrl>
#include <algorithm>

#include "settings/line_settings.h"
#include "settings/string_order.h"

namespace kestrelle::PlasmaSort {
namespace {

QVariantList variants(const QStringList& list) {
  return QVariantList(list.cbegin(), list.cend());
}

// One task manager's record from the snapshot. The sort part stays undecoded here and is checked
// by FavoritesSort::planUndo.
struct Stored {
  int containment = 0;
  int applet = 0;
  QVariant sort;
};

// Strict on purpose of the chain: one entry of the wrong type rejects the whole snapshot, because
// each task manager's undo builds on the lines of another. An empty list is valid and gives an
// empty result, not an absent one.
std::optional<QList<Stored>> storedApplets(const QVariant& snapshot) {
  if (snapshot.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant applets = snapshot.toMap().value(QString::fromLatin1(appletsField));
  if (applets.typeId() != QMetaType::QVariantList) return std::nullopt;
  QList<Stored> out;
  for (const QVariant& entry : applets.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap fields = entry.toMap();
    // toInt gives 0 on failure, which could pass for an id, so a missing or unreadable number has
    // to be caught through these flags.
    bool okC = false, okA = false;
    const int c = fields.value(QString::fromLatin1(containmentField)).toInt(&okC);
    const int a = fields.value(QString::fromLatin1(appletField)).toInt(&okA);
    if (!okC || !okA) return std::nullopt;
    out.append({c, a, fields.value(QString::fromLatin1(sortField))});
  }
  return out;
}

QStringList idsOf(const QList<FavoritesSort::Favorite>& launchers) {
  QStringList out;
  for (const FavoritesSort::Favorite& f : launchers) out.append(f.id);
  return out;
}

}  // namespace

LauncherRef refOf(const QString& launcher) {
  static const QString applications = QStringLiteral("applications:");
  if (launcher.startsWith(applications)) return {.desktopId = launcher.mid(applications.size())};
  if (launcher.startsWith(QLatin1String("file:"))) {
    const QUrl url(launcher);
    if (url.isLocalFile() && url.path().endsWith(QLatin1String(".desktop")))
      return {.path = url.toLocalFile()};
  }
  return {};
}

SortPlan planSort(const QList<Read>& now, const QSet<QString>& lines, const QVariantMap& styles) {
  SortPlan out{.applets = {}, .lines = lines, .snapshot = {}, .groups = 0};
  QVariantList applets;
  // out.lines is both input and result of each round, so the order of now matters. The snapshot
  // lists the task managers in that same order, which is what lets planUndo walk it backwards.
  for (const Read& read : now) {
    const FavoritesSort::SortPlan plan = FavoritesSort::planSort(read.launchers, out.lines, styles);
    out.applets.append({read.applet.containment, read.applet.applet, plan.favorites});
    out.lines = plan.lines;
    // The maximum and not the sum: two task managers with one group each give 1, as neither has
    // anything to regroup.
    out.groups = std::max(out.groups, plan.groups);
    applets.append(QVariantMap{{QString::fromLatin1(containmentField), read.applet.containment},
                               {QString::fromLatin1(appletField), read.applet.applet},
                               {QString::fromLatin1(sortField), plan.snapshot}});
  }
  out.snapshot.insert(QString::fromLatin1(appletsField), applets);
  return out;
}

std::optional<UndoPlan> planUndo(const QVariant& snapshot, const QList<Read>& now,
                                 const QSet<QString>& linesNow, const QVariantMap& stylesNow) {
  const std::optional<QList<Stored>> stored = storedApplets(snapshot);
  if (!stored) return std::nullopt;
  UndoPlan out{.applets = {}, .lines = linesNow, .styles = stylesNow};
  // The other way round from the sort: each task manager's undo starts from the lines the one
  // after it put back.
  for (auto it = stored->crbegin(); it != stored->crend(); ++it) {
    // Both ids must match; the position in now plays no part, so task managers may have been read
    // in another order since the sort.
    const auto read = std::find_if(now.cbegin(), now.cend(), [&](const Read& r) {
      return r.applet.containment == it->containment && r.applet.applet == it->applet;
    });
    if (read == now.cend()) continue;
    const std::optional<FavoritesSort::UndoPlan> plan =
        FavoritesSort::planUndo(it->sort, read->launchers, out.lines, out.styles);
    // Nothing has been written at this point, so one damaged part can still call off the whole
    // undo.
    if (!plan) return std::nullopt;
    // The walk runs backwards, so prepending restores the stored order: for A, B it visits B first
    // and ends with A, B.
    out.applets.prepend({it->containment, it->applet, plan->favorites});
    out.lines = plan->lines;
    out.styles = plan->styles;
  }
  // Only lists that change are written.
  out.applets.removeIf([&now](const Applet& a) {
    // Only the list is dropped here. The lines and styles its undo gave are already in out and
    // still get written.
    return std::any_of(now.cbegin(), now.cend(), [&a](const Read& r) {
      return r.applet.containment == a.containment && r.applet.applet == a.applet &&
             idsOf(r.launchers) == a.launchers;
    });
  });
  return out;
}

QVariantMap backupOf(const QList<Applet>& lists) {
  QVariantList applets;
  for (const Applet& a : lists)
    applets.append(QVariantMap{{QString::fromLatin1(containmentField), a.containment},
                               {QString::fromLatin1(appletField), a.applet},
                               {QString::fromLatin1(launchersField), variants(a.launchers)}});
  return {{QString::fromLatin1(appletsField), applets}};
}

// The backup holds all the lists as they were, while lists holds just the ones that differ. Applet
// equality covers both ids and the launcher order, so a, b turned into b, a counts as changed.
Writes sortWrites(const SortPlan& plan, const QList<Applet>& listsBefore,
                  const QVariant& earlierUndo) {
  const QString undo = WritePlan::settingTarget(QString::fromLatin1(undoKey));
  const WritePlan::Write backup{.target = QString::fromLatin1(backupTarget),
                                .value = backupOf(listsBefore)};
  QList<Applet> changed;
  for (const Applet& a : plan.applets)
    if (!listsBefore.contains(a)) changed.append(a);
  // Stored before the lists are sent: whenever they are taken, Undo finds its way back.
  return {
      .before = {.steps = {{backup, std::nullopt},
                           {{undo, plan.snapshot}, WritePlan::Write{undo, earlierUndo}}},
                 .then = {}},
      .lists = changed,
      .after = {.steps = {},
                .then = {{QString::fromLatin1(WritePlan::linesTarget), sortedKeys(plan.lines)}}}};
}

// Everything but the lists goes into after, so lists that are refused leave the lines, the styles
// and the snapshot as they are, and the undo can be repeated.
Writes undoWrites(const UndoPlan& plan, const QVariantMap& stylesNow) {
  Writes out{
      .before = {},
      .lists = plan.applets,
      .after = {.steps = {},
                .then = {{QString::fromLatin1(WritePlan::linesTarget), sortedKeys(plan.lines)}}}};
  if (plan.styles != stylesNow)
    out.after.then.append(
        {WritePlan::settingTarget(QString::fromLatin1(LineStyles::key)), plan.styles});
  // An invalid value removes the key. It comes last, behind the writes that were worked out from
  // the snapshot.
  out.after.then.append({WritePlan::settingTarget(QString::fromLatin1(undoKey)), QVariant()});
  return out;
}

}  // namespace kestrelle::PlasmaSort

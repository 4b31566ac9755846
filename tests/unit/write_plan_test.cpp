// Sort and undo plans: the applier's order, checks and way back when a write fails, and the
// simulated Dock's, Plank's and GNOME's favourites' rules, which read and write nothing, on small
// snapshots.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "dock/favorites_sort.h"
#include "dock/item_key.h"
#include "dock/launcher_sort.h"
#include "dock/sort_transaction.h"
#include "dock/write_plan.h"
#include "dock_tiles.h"
#include "platform/plan_applier.h"
#include "settings/line_settings.h"

using namespace kestrelle;
using namespace dock_tiles;
using WritePlan::Plan;
using WritePlan::Write;

namespace {

// Stores as a map from target to value, with a log of every write; the writes whose call
// numbers are in `failing` are not taken.
class Stores : public PlanApplier::Targets {
 public:
  // Calls are numbered from 0 in the order they arrive, and steps, ways back and following writes
  // all take a number. A refused write is logged like a taken one but leaves the held value as it
  // was.
  bool write(const Write& w) override {
    const bool ok = !failing.contains(calls++);
    log.append(w.target + '=' + w.value.toString());
    if (ok) held.insert(w.target, w.value);
    return ok;
  }
  // The tests compare this whole map, so a target written by mistake shows up as an extra key as
  // well as through a wrong value.
  QHash<QString, QVariant> held;
  // The numbers count calls over the life of the object, not within one plan: when two plans are
  // applied to the same stores, the second goes on counting where the first stopped.
  QSet<int> failing;
  QStringList log;
  int calls = 0;
};

Write w(const QString& target, const QString& value) {
  return {.target = target, .value = value};
}

// Three steps over three stores and two writes that follow them; every store starts at "old".
Plan threeSteps() {
  // In each step the first write is the plan's and the second is its way back. The writes in
  // `then` have no way back.
  return {.steps = {{w("a", "new"), w("a", "old")},
                    {w("b", "new"), w("b", "old")},
                    {w("c", "new"), w("c", "old")}},
          .then = {w("d", "new"), w("e", "new")}};
}

Stores startingOld() {
  Stores s;
  // "d" and "e" start at "old" too, so a following write that wrongly ran after a failed step
  // would change the map.
  for (const char* t : {"a", "b", "c", "d", "e"}) s.held.insert(t, "old");
  return s;
}

TEST(PlanApplierTest, TheNthFailedStepTakesBackTheDoneOnesLastFirstAndSkipsTheRest) {
  // `failing` is both the step's index and the call's number, since nothing is written before the
  // steps. With 2, calls 0 and 1 are taken, call 2 is refused, and calls 3 and 4 are the ways back
  // of "b" and "a". The refused step gets no way back, as its store never changed.
  const struct {
    int failing;
    QStringList log;
  } cases[] = {
      {0, {"a=new"}},
      {1, {"a=new", "b=new", "a=old"}},
      {2, {"a=new", "b=new", "c=new", "b=old", "a=old"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    Stores s = startingOld();
    const QHash<QString, QVariant> before = s.held;
    s.failing = {c.failing};
    const PlanApplier::Applied out = PlanApplier::apply(threeSteps(), s);
    EXPECT_FALSE(out.held());
    EXPECT_EQ(out.failedStep, c.failing);
    EXPECT_TRUE(out.failedBacks.isEmpty());
    EXPECT_EQ(s.log, c.log);
    EXPECT_EQ(s.held, before);
  }
}

TEST(PlanApplierTest, AWayBackThatFailsIsReportedAndTheOthersAreStillTried) {
  Stores s = startingOld();
  // The third step fails, then the way back of the second.
  s.failing = {2, 3};
  // Calls 0 and 1 set "a" and "b", call 2 is refused for "c", call 3 is refused for "b=old", and
  // call 4 still puts "a" back.
  const PlanApplier::Applied out = PlanApplier::apply(threeSteps(), s);
  EXPECT_EQ(out.failedStep, 2);
  // The entry is the index of the step whose way back failed, here 1 for "b", not the number of
  // the refused call, which is 3.
  EXPECT_EQ(out.failedBacks, QList<qsizetype>{1});
  EXPECT_EQ(s.log, (QStringList{"a=new", "b=new", "c=new", "b=old", "a=old"}));
  EXPECT_EQ(s.held.value("a"), "old");
  EXPECT_EQ(s.held.value("b"), "new") << "its store keeps the plan's write";
}

TEST(PlanApplierTest, WritesThatFollowHeldStepsAreEachTriedAndNeverTakenBack) {
  Stores s = startingOld();
  s.failing = {3};  // "d"
  const PlanApplier::Applied out = PlanApplier::apply(threeSteps(), s);
  // `held()` speaks for the steps alone, so a refused following write does not turn it false. That
  // write is reported in `failedThen` by its index in `then`: call 3 is the first write after
  // three steps, hence 0.
  EXPECT_TRUE(out.held());
  EXPECT_EQ(out.failedThen, QList<qsizetype>{0});
  EXPECT_EQ(s.log, (QStringList{"a=new", "b=new", "c=new", "d=new", "e=new"}));
  EXPECT_EQ(s.held.value("c"), "new");
}

// The simulated Dock's rules on a snapshot: Mail and Notes fall into two categories, so a sort
// has work to do; categories come from the names, never from a bundle on disk.
class DockListPlanTest : public ::testing::Test {
 protected:
  // Each field has something a sort must replace or an undo must bring back: a line on Notes, a
  // managed key for Maps, and the undo of an earlier sort. With that earlier undo present, a
  // failed sort has to restore a value and not merely clear one.
  SortTransaction::Snapshot snapshot() const {
    return {.apps = QVariantList{app("Notes"), app("Mail"), app("Maps")},
            .lines = {key("Notes")},
            .styles = QVariantMap{{key("Notes"), QVariantMap{{"thickness", 2.0}}}},
            .managed = {key("Maps")},
            .undo = QVariantMap{{"apps", QVariantList{app("Maps")}}},
            .categoryOf = [](const QVariantMap& tile) {
              // Maps is not named here and falls to Productivity with Notes, so the expected
              // groups are Mail alone, then Notes and Maps.
              const QString name = tile["tile-data"].toMap()["file-label"].toString();
              return name == "Mail" ? QString("Communication") : QString("Productivity");
            }};
  }
  // The stores as the snapshot has them, under the plan's targets.
  static Stores storesOf(const SortTransaction::Snapshot& now) {
    Stores s;
    s.held.insert(SortTransaction::dockAppsTarget, *now.apps);
    // A set has no fixed order when turned into a list, but the snapshot's sets hold one key each,
    // so the lists made here compare reliably.
    s.held.insert(WritePlan::linesTarget, QStringList(now.lines.cbegin(), now.lines.cend()));
    s.held.insert(SortTransaction::managedTarget,
                  QStringList(now.managed.cbegin(), now.managed.cend()));
    s.held.insert(WritePlan::settingTarget(CategorySort::undoKey), now.undo);
    return s;
  }
};

TEST_F(DockListPlanTest, ASortThatFailsAtAnyStepLeavesEveryStoreAsItWas) {
  const SortTransaction::Snapshot now = snapshot();
  const Plan plan = SortTransaction::planSort(now, 48).plan;
  ASSERT_EQ(plan.steps.size(), 3);
  // New stores in every round start the call count at 0 again, so call `n` is step `n`. The plan
  // is only read and can serve all rounds.
  for (int n = 0; n < plan.steps.size(); ++n) {
    SCOPED_TRACE(n);
    Stores s = storesOf(now);
    const QHash<QString, QVariant> before = s.held;
    s.failing = {n};
    const PlanApplier::Applied out = PlanApplier::apply(plan, s);
    EXPECT_EQ(out.failedStep, n);
    EXPECT_EQ(s.held, before);
  }
}

TEST_F(DockListPlanTest, TheSortStoresItsUndoFirstAndTheListLast) {
  const SortTransaction::Planned planned = SortTransaction::planSort(snapshot(), 48);
  const QList<WritePlan::Step>& steps = planned.plan.steps;
  ASSERT_EQ(steps.size(), 3);
  // With the undo stored before the list changes, there is no moment at which the Dock has the new
  // order without a stored way back to the old one.
  EXPECT_EQ(steps.at(0).write.target, WritePlan::settingTarget(CategorySort::undoKey));
  EXPECT_EQ(steps.at(1).write, (Write{SortTransaction::managedTarget, QStringList{}}))
      << "no spacer is claimed while the old list is still the Dock's";
  EXPECT_EQ(steps.at(2).write.target, SortTransaction::dockAppsTarget);
  // Notes stays before Maps as in the snapshot, though by name Maps would come first: the order
  // within a category is kept.
  EXPECT_EQ(names(steps.at(2).write.value.toList()), (QStringList{"Mail", "Notes", "Maps"}));
  // The first line sits on Mail, the last tile of its group, and the second on Finder's key. The
  // old line on Notes is gone.
  EXPECT_EQ(planned.plan.then.at(0).value.toStringList(),
            (QStringList{key("Mail"), QString::fromLatin1(kFinderKey)}));
}

TEST_F(DockListPlanTest, PlansWithNothingToDoAreEmpty) {
  SortTransaction::Snapshot unreadable = snapshot();
  // An empty optional stands for a list that could not be read, which is different from a list
  // with no tiles; no plan may be built on it.
  unreadable.apps.reset();
  SortTransaction::Snapshot noUndo = snapshot();
  noUndo.undo = QVariant();
  SortTransaction::Snapshot damaged = snapshot();
  damaged.undo = QVariantMap{{"apps", "not a list"}};
  EXPECT_TRUE(SortTransaction::planSort(unreadable, 48).plan.empty());
  EXPECT_TRUE(SortTransaction::planUndo(noUndo).plan.empty());
  EXPECT_TRUE(SortTransaction::planUndo(damaged).plan.empty());

  // A second press: the sorted state with its lines plans nothing.
  SortTransaction::Snapshot sorted = snapshot();
  const Plan first = SortTransaction::planSort(sorted, 48).plan;
  // The sorted state is built from the plan's own writes, so this relies on the list being the
  // third step, as the test above requires.
  sorted.apps = first.steps.at(2).write.value.toList();
  const QStringList lines = first.then.at(0).value.toStringList();
  sorted.lines = QSet<QString>(lines.cbegin(), lines.cend());
  EXPECT_TRUE(SortTransaction::planSort(sorted, 48).plan.empty());
}

TEST_F(DockListPlanTest, AnUndoOfTheSortedStateWritesTheListFirstAndPutsBackTheSnapshot) {
  const SortTransaction::Snapshot before = snapshot();
  const Plan sort = SortTransaction::planSort(before, 48).plan;
  // The state after a complete sort is put together field by field from what the plan writes; the
  // styles stay as they were because the sort is not expected to touch them.
  SortTransaction::Snapshot sorted = before;
  sorted.apps = sort.steps.at(2).write.value.toList();
  const QStringList sortedLines = sort.then.at(0).value.toStringList();
  sorted.lines = QSet<QString>(sortedLines.cbegin(), sortedLines.cend());
  sorted.managed = {};
  sorted.undo = sort.steps.at(0).write.value;

  const Plan undo = SortTransaction::planUndo(sorted).plan;
  ASSERT_EQ(undo.steps.size(), 1) << "a list that is not written keeps everything";
  EXPECT_EQ(undo.steps.at(0).write, (Write{SortTransaction::dockAppsTarget, *before.apps}));
  // The empty value in the last write clears the stored undo, after everything taken from it has
  // been written. The styles are written although the sorted state still has the same ones, unlike
  // in the favourites' undo further down.
  EXPECT_EQ(undo.then, (QList<Write>{{WritePlan::linesTarget, QStringList{key("Notes")}},
                                     {WritePlan::settingTarget(LineStyles::key), *before.styles},
                                     {SortTransaction::managedTarget, QStringList{key("Maps")}},
                                     {WritePlan::settingTarget(CategorySort::undoKey), {}}}));
}

// Plank's rules on a snapshot: two mail launchers, a clock docklet between them and a notes
// launcher; categories come from the file names, never from a desktop entry on disk.
class LauncherPlanTest : public ::testing::Test {
 protected:
  static LauncherSort::Entry entry(const QString& name, const QString& uri) {
    return {.name = name,
            .uri = uri,
            .bytes = name.toUtf8(),
            .launcher = uri.startsWith(QLatin1String("file:"))};
  }
  static LauncherSort::Snapshot snapshot() {
    LauncherSort::Snapshot s;
    s.listed = {"notes.dockitem", "clock.dockitem", "mail.dockitem", "post.dockitem"};
    s.names = s.listed;
    s.entries = {entry("notes.dockitem", "file:///apps/notes.desktop"),
                 entry("clock.dockitem", "docklet://clock"),
                 entry("mail.dockitem", "file:///apps/mail.desktop"),
                 entry("post.dockitem", "file:///apps/post.desktop")};
    s.lines = {"/apps/notes.desktop"};
    s.undo = QVariantMap{{"apps", QVariantList{}}};
    s.categoryOf = [](const QVariantMap& tile) {
      const QString file = tile[LauncherSort::fileField].toString();
      // The clock would count as Communication too if it were asked for, so its unchanged place in
      // the sort test does not come from its category.
      return file == "notes.dockitem" ? QString("Productivity") : QString("Communication");
    };
    return s;
  }
  static Stores storesOf(const LauncherSort::Snapshot& now) {
    Stores s;
    s.held.insert(LauncherSort::dockItemsTarget, now.listed);
    s.held.insert(WritePlan::linesTarget, QStringList(now.lines.cbegin(), now.lines.cend()));
    s.held.insert(WritePlan::settingTarget(LauncherSort::undoKey), now.undo);
    return s;
  }
  // The map is taken by value, so the caller's stores keep their backup while the comparison goes
  // without it.
  static QHash<QString, QVariant> withoutBackup(QHash<QString, QVariant> held) {
    held.remove(LauncherSort::backupTarget);
    return held;
  }
};

TEST_F(LauncherPlanTest, TheSortGroupsTheLaunchersAroundTheDockletAfterItsBackupAndUndo) {
  const LauncherSort::Planned planned = LauncherSort::planSort(snapshot());
  ASSERT_EQ(planned.kind, LauncherSort::Planned::Kind::writes);
  const QList<WritePlan::Step>& steps = planned.plan.steps;
  ASSERT_EQ(steps.size(), 3);
  EXPECT_EQ(steps.at(0).write.target, LauncherSort::backupTarget);
  EXPECT_EQ(steps.at(0).write.value.toMap()["dock-items"].toStringList(), snapshot().listed);
  EXPECT_EQ(steps.at(1).write.target, WritePlan::settingTarget(LauncherSort::undoKey));
  EXPECT_EQ(steps.at(1).back,
            (Write{WritePlan::settingTarget(LauncherSort::undoKey), snapshot().undo}));
  // The launchers stand in places 0, 2 and 3. Grouped they are mail, post, notes, and they fill
  // those same places in turn, while the clock keeps place 1.
  EXPECT_EQ(steps.at(2).write,
            (Write{LauncherSort::dockItemsTarget, QStringList{"mail.dockitem", "clock.dockitem",
                                                              "post.dockitem", "notes.dockitem"}}));
  // The line goes on post, the last launcher of the first group, and replaces the one on notes.
  EXPECT_EQ(planned.plan.then,
            (QList<Write>{{WritePlan::linesTarget, QStringList{"/apps/post.desktop"}}}));
}

TEST_F(LauncherPlanTest, ASortThatFailsAtAnyStepLeavesTheListTheLinesAndTheUndoAsTheyWere) {
  const LauncherSort::Snapshot now = snapshot();
  const WritePlan::Plan plan = LauncherSort::planSort(now).plan;
  for (int n = 0; n < plan.steps.size(); ++n) {
    SCOPED_TRACE(n);
    Stores s = storesOf(now);
    const QHash<QString, QVariant> before = s.held;
    s.failing = {n};
    EXPECT_EQ(PlanApplier::apply(plan, s).failedStep, n);
    EXPECT_EQ(withoutBackup(s.held), before) << "the backup alone may stay";
  }
}

TEST_F(LauncherPlanTest, AfterARestartThatFailedTheSettingsGoBackOnlyWithTheList) {
  const LauncherSort::Snapshot now = snapshot();
  for (const bool listBack : {true, false}) {
    SCOPED_TRACE(listBack);
    const LauncherSort::Planned planned = LauncherSort::planSort(now);
    Stores s = storesOf(now);
    const QHash<QString, QVariant> before = s.held;
    ASSERT_TRUE(PlanApplier::apply(planned.plan, s).held());
    const QHash<QString, QVariant> sorted = withoutBackup(s.held);
    // `calls` is the number the next call will get, so exactly the first write of `putBack` is
    // refused. For the stores to stay sorted, that write must be the list and the settings must
    // depend on it.
    if (!listBack) s.failing = {s.calls};
    PlanApplier::apply(planned.putBack, s);
    EXPECT_EQ(withoutBackup(s.held), listBack ? before : sorted);
  }
}

TEST_F(LauncherPlanTest, PlansWithNothingToDoOrOneGroup) {
  LauncherSort::Snapshot oneGroup = snapshot();
  // With one category for every launcher there is nothing to separate, which is told apart from a
  // list that is already sorted.
  oneGroup.categoryOf = [](const QVariantMap&) { return QString("Communication"); };
  EXPECT_EQ(LauncherSort::planSort(oneGroup).kind, LauncherSort::Planned::Kind::oneGroup);
  LauncherSort::Snapshot noUndo = snapshot();
  noUndo.undo = QVariant();
  EXPECT_EQ(LauncherSort::planUndo(noUndo).kind, LauncherSort::Planned::Kind::nothing);

  LauncherSort::Snapshot sorted = snapshot();
  const WritePlan::Plan first = LauncherSort::planSort(sorted).plan;
  sorted.listed = sorted.names = first.steps.at(2).write.value.toStringList();
  const QStringList lines = first.then.at(0).value.toStringList();
  sorted.lines = QSet<QString>(lines.cbegin(), lines.cend());
  EXPECT_EQ(LauncherSort::planSort(sorted).kind, LauncherSort::Planned::Kind::nothing)
      << "a second press keeps the undo of the user's own order";
}

TEST_F(LauncherPlanTest, AnUndoOfTheSortedStatePutsBackTheOrderAndRemovesItsSnapshotLast) {
  const LauncherSort::Snapshot before = snapshot();
  const WritePlan::Plan sort = LauncherSort::planSort(before).plan;
  LauncherSort::Snapshot sorted = before;
  sorted.listed = sorted.names = sort.steps.at(2).write.value.toStringList();
  const QStringList lines = sort.then.at(0).value.toStringList();
  sorted.lines = QSet<QString>(lines.cbegin(), lines.cend());
  sorted.undo = sort.steps.at(1).write.value;

  const LauncherSort::Planned undo = LauncherSort::planUndo(sorted);
  ASSERT_EQ(undo.plan.steps.size(), 1) << "a list that is not written keeps everything";
  EXPECT_EQ(undo.plan.steps.at(0).write, (Write{LauncherSort::dockItemsTarget, before.listed}));
  EXPECT_EQ(undo.plan.then.at(0),
            (Write{WritePlan::linesTarget, QStringList{"/apps/notes.desktop"}}));
  // The undo is cleared by a plan of its own, `finish`, and not as the end of `then` as for the
  // Dock, so the caller can apply it separately.
  EXPECT_EQ(undo.finish.then,
            (QList<Write>{{WritePlan::settingTarget(LauncherSort::undoKey), {}}}));
}

// GNOME's favourites: the backup and the undo go before the list, which may be answered later;
// the n-th write failing, the list's refusal counted as the last, leaves the stores as they were.
TEST(FavoritesPlanWritesTest, AWriteThatFailsBeforeOrAtTheListLeavesEveryStoreAsItWas) {
  const QString undo = WritePlan::settingTarget(FavoritesSort::undoKey);
  const QList<FavoritesSort::Favorite> favorites{
      {"mail.desktop", "/a/mail.desktop", "Communication"},
      {"notes.desktop", "/a/notes.desktop", "Productivity"},
      {"post.desktop", "/a/post.desktop", "Communication"}};
  const QStringList ids{"mail.desktop", "notes.desktop", "post.desktop"};
  const QVariant earlier = QVariantMap{{"favorites", QStringList{"x"}}};
  const FavoritesSort::Writes writes =
      FavoritesSort::sortWrites(FavoritesSort::planSort(favorites, {}, {}), ids, earlier);
  EXPECT_EQ(writes.favorites, (QStringList{"mail.desktop", "post.desktop", "notes.desktop"}));
  EXPECT_EQ(writes.after.then,
            (QList<Write>{{WritePlan::linesTarget, QStringList{"/a/post.desktop"}}}));

  // The loop runs one round past the steps: in that last round no write fails, and it stands for
  // the list's refusal.
  for (int n = 0; n <= writes.before.steps.size(); ++n) {
    SCOPED_TRACE(n);
    Stores s;
    s.held.insert(undo, earlier);
    const QHash<QString, QVariant> before = s.held;
    if (n < writes.before.steps.size()) s.failing = {n};
    const PlanApplier::Applied applied = PlanApplier::apply(writes.before, s);
    // When a step fails, `apply` has already taken back the ones before it. Only when all held
    // must the caller do so, passing the number of steps that were done.
    if (applied.held()) {
      // The list refused: what went before it is taken back.
      EXPECT_TRUE(PlanApplier::takeBack(writes.before, writes.before.steps.size(), s).isEmpty());
    }
    s.held.remove(FavoritesSort::backupTarget);
    EXPECT_EQ(s.held, before);
  }
}

TEST(FavoritesPlanWritesTest, AnUndoWritesTheStylesOnlyWhenTheyChangeAndRemovesItsSnapshotLast) {
  const QVariantMap styles{{"/a/mail.desktop", QVariantMap{{"thickness", 2.0}}}};
  const FavoritesSort::UndoPlan plan{.favorites = {"b", "a"}, .lines = {"/a/b"}, .styles = styles};
  const QString undo = WritePlan::settingTarget(FavoritesSort::undoKey);
  const QString stylesTarget = WritePlan::settingTarget(LineStyles::key);
  const Write lines{WritePlan::linesTarget, QStringList{"/a/b"}};
  // The second argument is the styles in force now. Equal to the plan's they need no write; when
  // they are empty, as in the next check, the styles go between the lines and the clearing of the
  // undo.
  EXPECT_EQ(FavoritesSort::undoWrites(plan, styles).after.then, (QList<Write>{lines, {undo, {}}}));
  EXPECT_EQ(FavoritesSort::undoWrites(plan, {}).after.then,
            (QList<Write>{lines, {stylesTarget, styles}, {undo, {}}}));
  EXPECT_TRUE(FavoritesSort::undoWrites(plan, {}).before.empty())
      << "a refused list leaves the snapshot for another try";
}

}  // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting Plasma's task managers by category and undoing it, with desktop files on disk,
// Kestrelle's settings in their real files and a stand-in for plasmashell's scripting that keeps
// the lists as plasmashell does and answers when the test says.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "dock/desktop_id.h"
#include "dock/plasma_sort.h"
#include "platform/plasma/plasma_arranger.h"
#include "settings/line_settings.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using Script = Plasma::Script::Answer;

namespace {

// For comparing the line settings without regard to their order.
QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

// plasmashell as its scripts see it: the task managers' lists, each script answered by answer().
class FakeShell {
 public:
  // The one copy of the lists: a read script is answered from it and a write script changes it, so
  // tests compare it before and after a run, or edit it to play the user.
  QList<PlasmaSort::Applet> applets;
  // Refuses and Garbles apply to reads and writes alike. Garbles reports success with text that
  // isn't the expected JSON, so the caller has to check the content and not just the kind.
  enum class Mode { Answers, Refuses, Garbles };
  Mode mode = Mode::Answers;
  // What the next write does: writes the lists, or throws as when the lists changed meanwhile.
  bool writeTakes = true;
  // Each script ever run, in order and not cleared, so its size counts the round trips: one for a
  // read, two when a write follows.
  QStringList scripts;

  // Only queues the script; `done` is not called from within the runner. The arranger thus returns
  // as pending first, as with a real shell. The runner holds `this`, so the shell must outlive its
  // use.
  Plasma::Arranger::Runner runner() {
    return [this](const QString& script, std::function<void(const Script&)> done) {
      scripts.append(script);
      waiting_.append({script, std::move(done)});
    };
  }
  bool waiting() const { return !waiting_.isEmpty(); }
  // Answers the oldest script; true when there was one.
  bool answer() {
    if (waiting_.isEmpty()) return false;
    // Taken off the queue before `done` is called, since `done` may run the next script at once
    // and append to the same queue.
    auto [script, done] = waiting_.takeFirst();
    if (mode == Mode::Refuses) {
      done({Script::Kind::Refused, "Error: no"});
    } else if (mode == Mode::Garbles) {
      done({Script::Kind::Answered, "ok"});
    } else if (script.contains("kestrelleOut")) {
      // Only the read script contains "kestrelleOut"; whatever lacks it is treated as a write.
      done({Script::Kind::Answered, readAnswer()});
    } else if (!writeTakes) {
      done({Script::Kind::Refused, "Error: kestrelle: the launchers changed"});
    } else {
      done({Script::Kind::Answered, write(script)});
    }
    return true;
  }
  // Answers until nothing waits.
  void settle() {
    // An answered read may queue a write, which the next round answers, so one call carries a
    // whole sort or undo to its end.
    while (answer()) {
    }
  }

 private:
  // Launchers go out as one string joined by commas: a and b become `"launchers":["a,b"]`. Nothing
  // is escaped, so test launchers must hold no comma, quote or backslash.
  QString readAnswer() const {
    QStringList entries;
    for (const PlasmaSort::Applet& a : applets)
      entries.append(QString(R"({"containment":%1,"applet":%2,"launchers":["%3"]})")
                         .arg(a.containment)
                         .arg(a.applet)
                         .arg(a.launchers.join(',')));
    return R"({"kestrelle":1,"applets":[)" + entries.join(',') + "]}";
  }
  // The lists of a write script, taken from its data as plasmashell's engine would.
  QString write(const QString& script) {
    // Tied to the exact spelling of the write script: if that changes, nothing matches and the
    // answer lists nothing as written. `before` is matched but not compared; a list that changed
    // meanwhile is played by writeTakes. A launcher holding `]` would end the match early.
    static const QRegularExpression change(
        R"(\{containment: (\d+), applet: (\d+), before: \[[^\]]*\], after: \[([^\]]*)\]\})");
    QStringList written;
    for (auto it = change.globalMatch(script); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      QStringList after;
      for (QString item : m.captured(3).split(',', Qt::SkipEmptyParts))
        after.append(item.remove('"').replace("\\/", "/"));
      // An applet is known by both numbers together; a change that names an unknown pair alters
      // nothing, yet is still reported as written.
      for (PlasmaSort::Applet& a : applets)
        if (a.containment == m.captured(1).toInt() && a.applet == m.captured(2).toInt())
          a.launchers = after;
      // Reports the list in the same comma-joined form that a read gives.
      written.append("[\"" + after.join(',') + "\"]");
    }
    return R"({"kestrelle":1,"written":[)" + written.join(',') + "]}";
  }
  QList<std::pair<QString, std::function<void(const Script&)>>> waiting_;
};

struct Rig {
  Rig() {
    // Set before entry(), which writes below it. The arranger's lambda reads apps_ when it is
    // called, so assigning it after arranger_ was constructed is soon enough.
    apps_ = env_.root() + "/applications";
    entry("org.kde.konsole.desktop", "Qt;KDE;System;TerminalEmulator;");
    entry("firefox-esr.desktop", "Network;WebBrowser;");
    entry("org.kde.kmail2.desktop", "Qt;KDE;Office;Email;");
    entry("org.kde.knights.desktop", "Qt;KDE;Game;BoardGame;");
    shell_.applets = {{2,
                       5,
                       {"applications:org.kde.konsole.desktop", "preferred://filemanager",
                        "applications:firefox-esr.desktop", "applications:org.kde.kmail2.desktop",
                        "file://" + apps_ + "/org.kde.knights.desktop"}}};
    // A line that belongs to no launcher here. Sorts and undos must carry it along untouched,
    // which the tests check through lines().
    Preferences::standard().setObject(kDefaultsKey, QStringList{"/elsewhere/line"});
    env_.writeRawFile(appletsrc_, "[Containments][2]\n");
    arranger_.whenSettled([this](const DockArranger::Outcome& o) { outcome_ = o; });
  }
  void entry(const QString& id, const QByteArray& categories) {
    env_.writeRawFile(
        apps_ + '/' + id,
        "[Desktop Entry]\nType=Application\nName=x\nExec=x\nCategories=" + categories + "\n");
  }
  QString path(const QString& id) const { return apps_ + '/' + id; }
  QSet<QString> lines() const {
    return set(Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}));
  }
  // The sort or undo begun and answered to its end.
  DockArranger::Outcome run(bool undo) {
    // Cleared so that an outcome left by an earlier run can't pass for this one's.
    outcome_.reset();
    const DockArranger::Outcome first = undo ? arranger_.undo() : arranger_.sort(48);
    // An outcome that isn't pending is final and whenSettled is not waited for; this is how a
    // refusal at the first step, or an undo with nothing to undo, comes back.
    if (!first.pending) return first;
    shell_.settle();
    // If the queue runs dry without an outcome being reported, the made-up refusal makes the test
    // fail with a readable reason.
    return outcome_.value_or(DockArranger::Outcome{.refusal = "never settled"});
  }

  // The order of these members matters: appletsrc_ is built from env_.root(), and arranger_ from
  // shell_ and appletsrc_. They are destroyed in reverse, so the arranger goes before the shell
  // its runner points to.
  TempEnv env_;
  QString apps_;
  QString appletsrc_ = env_.root() + "/config/plasma-org.kde.plasma.desktop-appletsrc";
  FakeShell shell_;
  Plasma::Arranger arranger_{shell_.runner(), appletsrc_, [this] { return QStringList{apps_}; }};
  std::optional<DockArranger::Outcome> outcome_;
};

// As a base class the Rig is built anew for each test. The table tests below use a plain Rig
// instead, one for each case.
class PlasmaArrangerTest : public ::testing::Test, public Rig {};

}  // namespace

TEST_F(PlasmaArrangerTest, SortGroupsTheLaunchersAndUndoPutsBackExactlyWhatWasThere) {
  const QList<PlasmaSort::Applet> before = shell_.applets;
  const DockArranger::Outcome sorted = run(false);
  EXPECT_TRUE(sorted.changed);
  EXPECT_TRUE(sorted.refusal.isEmpty()) << sorted.refusal.toStdString();
  // Web, Communication, Games, Developer; the "preferred://" launcher keeps its place.
  EXPECT_EQ(shell_.applets.at(0).launchers,
            (QStringList{"applications:firefox-esr.desktop", "preferred://filemanager",
                         "applications:org.kde.kmail2.desktop",
                         "file://" + apps_ + "/org.kde.knights.desktop",
                         "applications:org.kde.konsole.desktop"}));
  // A line is stored as the path of the launcher it follows. Four groups need three lines, after
  // Firefox, KMail and Knights; Konsole ends the last group and gets none.
  EXPECT_EQ(lines(), set({path("firefox-esr.desktop"), path("org.kde.kmail2.desktop"),
                          path("org.kde.knights.desktop"), "/elsewhere/line"}));
  // The write goes in one script, the empty list before the new one.
  EXPECT_EQ(shell_.scripts.size(), 2);
  EXPECT_TRUE(QFile::exists(Plasma::Arranger::backupPath()));
  const QVariant backup = plist::readFile(Plasma::Arranger::backupPath()).value_or(QVariant());
  // The backup holds the lists as they were before the sort, not the sorted ones.
  EXPECT_EQ(backup.toMap(), PlasmaSort::backupOf(before));

  // A second press changes nothing, and writes nothing.
  EXPECT_FALSE(run(false).changed);
  // Two scripts from the first sort and one read now; the list is already in order, so no write
  // follows.
  EXPECT_EQ(shell_.scripts.size(), 3);

  // An undo reads the current lists and then writes, which brings the count from three to five.
  const DockArranger::Outcome undone = run(true);
  EXPECT_TRUE(undone.changed);
  EXPECT_EQ(shell_.applets, before);
  EXPECT_EQ(lines(), set({"/elsewhere/line"}));
  EXPECT_FALSE(Preferences::standard().objectForKey(PlasmaSort::undoKey).isValid());
  // Nothing left to undo: plasmashell is not even asked.
  EXPECT_FALSE(run(true).pending);
  EXPECT_EQ(shell_.scripts.size(), 5);
}

TEST_F(PlasmaArrangerTest, TwoTaskManagersSortAndUndoOneAfterTheOther) {
  // Already in sorted order, games before developer tools, so the sort has to leave this list
  // alone while it changes the first one.
  shell_.applets.append(
      {9, 14, {"applications:org.kde.knights.desktop", "applications:org.kde.konsole.desktop"}});
  const QList<PlasmaSort::Applet> before = shell_.applets;
  ASSERT_TRUE(run(false).changed);
  EXPECT_EQ(shell_.applets.at(1).launchers, (QStringList{"applications:org.kde.knights.desktop",
                                                         "applications:org.kde.konsole.desktop"}));
  EXPECT_NE(shell_.applets.at(0), before.at(0));
  ASSERT_TRUE(run(true).changed);
  EXPECT_EQ(shell_.applets, before);
  EXPECT_EQ(lines(), set({"/elsewhere/line"}));
}

TEST(PlasmaArranger, FaultsKeepEverythingAsItWasAndSayWhy) {
  struct Case {
    const char* name;
    // Runs after the Rig is set up and before the sort, to bring about one fault.
    std::function<void(Rig&)> arrange;
    const char* refusal;
  };
  const QList<Case> cases = {
      {"plasmashell refuses", [](Rig& r) { r.shell_.mode = FakeShell::Mode::Refuses; },
       "Couldn't read Plasma's task manager"},
      {"plasmashell answers something else",
       [](Rig& r) { r.shell_.mode = FakeShell::Mode::Garbles; },
       "Couldn't read Plasma's task manager"},
      {"no task manager", [](Rig& r) { r.shell_.applets.clear(); }, "No task manager found"},
      {"one category",
       [](Rig& r) {
         // Two browsers and a launcher without a category make a single group. The line after
         // Firefox must still be there afterwards, which the comparison of the settings checks.
         r.entry("chromium.desktop", "Network;WebBrowser;");
         // A line between them, which the sort would take away.
         Preferences::standard().setObject(
             kDefaultsKey, QStringList{"/elsewhere/line", r.path("firefox-esr.desktop")});
         r.shell_.applets = {{2,
                              5,
                              {"applications:firefox-esr.desktop", "preferred://browser",
                               "applications:chromium.desktop"}}};
       },
       "All your launchers fall into one category"},
      {"the appletsrc is a folder",
       [](Rig& r) {
         // The file has to go first, as a folder can't be created under a name already taken.
         QFile::remove(r.appletsrc_);
         QDir().mkpath(r.appletsrc_);
       },
       "Plasma's panel settings are damaged"},
      {"the backup cannot be written",
       [](Rig& r) {
         // Puts a regular file where the backup's folder belongs, so the backup can't be created
         // inside it.
         r.env_.writeRawFile(QFileInfo(Plasma::Arranger::backupPath()).absolutePath(), "a file");
       },
       "Couldn't keep a backup of the task manager's launchers"},
      {"the lists changed meanwhile", [](Rig& r) { r.shell_.writeTakes = false; },
       "Plasma refused the new order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.arrange(rig);
    // Both snapshots are taken after arrange(), because some cases change the launchers or the
    // lines themselves.
    const QList<PlasmaSort::Applet> before = rig.shell_.applets;
    const QVariant settings = Preferences::standard().objectForKey(kDefaultsKey);
    const DockArranger::Outcome outcome = rig.run(false);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_EQ(rig.shell_.applets, before);
    EXPECT_EQ(Preferences::standard().objectForKey(kDefaultsKey), settings);
    // A failed sort must leave no undo record, or a later undo would act on a sort that didn't
    // happen. This matters most in the last case, where the read succeeds and only the write is
    // refused.
    EXPECT_FALSE(Preferences::standard().objectForKey(PlasmaSort::undoKey).isValid());
  }
}

TEST_F(PlasmaArrangerTest, AShellThatHangsLeavesTheEventLoopFreeAndRefusesASecondPress) {
  const DockArranger::Outcome first = arranger_.sort(48);
  EXPECT_TRUE(first.pending);
  EXPECT_FALSE(first.refusal.isEmpty());  // the alert should the answer be slow
  EXPECT_TRUE(shell_.waiting());
  // While the first sort waits, a second is refused at once with its own message and queues no
  // script.
  const DockArranger::Outcome second = arranger_.sort(48);
  EXPECT_FALSE(second.pending);
  EXPECT_EQ(second.refusal, "Plasma has not answered yet");
  EXPECT_FALSE(outcome_);
  // The read's answer comes; the write's never does, and the client's budget ends it.
  ASSERT_TRUE(shell_.answer());
  // The write was queued by the read's callback, inside answer(). It is left unanswered: the test
  // ends with it in the queue, and the outcome stays unset until then.
  ASSERT_TRUE(shell_.waiting());
  EXPECT_FALSE(outcome_);
}

TEST(PlasmaArranger, AnAnswerAfterTheArrangerWentChangesNothing) {
  Rig rig;
  // Separate from the Rig's shell and declared outside the block below, so the queued callback
  // outlives the arranger that made it.
  FakeShell shell;
  shell.applets = rig.shell_.applets;
  {
    Plasma::Arranger gone(shell.runner(), rig.appletsrc_,
                          [&rig] { return QStringList{rig.apps_}; });
    EXPECT_TRUE(gone.sort(48).pending);
  }
  // The callback is still called, but its arranger is gone: it must not touch that object, and
  // must queue no write, as the next check shows.
  EXPECT_TRUE(shell.answer());
  EXPECT_FALSE(shell.waiting());
  EXPECT_FALSE(Preferences::standard().objectForKey(PlasmaSort::undoKey).isValid());
}

TEST(PlasmaSortPlan, LaunchersNameTheirDesktopFiles) {
  struct Case {
    QString launcher;
    std::optional<QString> id;
    std::optional<QString> path;
  };
  // An "applications:" launcher gives an id to look up, a file URL of a desktop file gives a path
  // with its escapes decoded (`my%20app` becomes `my app`), and the rest give neither.
  const QList<Case> cases = {
      {"applications:org.kde.dolphin.desktop", "org.kde.dolphin.desktop", std::nullopt},
      {"file:///home/u/.local/share/applications/my%20app.desktop", std::nullopt,
       "/home/u/.local/share/applications/my app.desktop"},
      {"file:///home/u/notes.txt", std::nullopt, std::nullopt},
      {"preferred://browser", std::nullopt, std::nullopt},
      {"https://example.org/a.desktop", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launcher.toStdString());
    const PlasmaSort::LauncherRef ref = PlasmaSort::refOf(c.launcher);
    EXPECT_EQ(ref.desktopId, c.id);
    EXPECT_EQ(ref.path, c.path);
  }
}

TEST_F(PlasmaArrangerTest, UndoKeepsALauncherAddedSinceAndDropsOneRemovedSince) {
  ASSERT_TRUE(run(false).changed);
  // The user pins a new app after Firefox and unpins KMail.
  entry("org.kde.kate.desktop", "Qt;KDE;Utility;TextEditor;");
  // A reference into the fake shell, so the edits below change what the next read returns. They
  // leave Firefox, Kate, preferred, Knights, Konsole.
  QStringList& list = shell_.applets[0].launchers;
  list.insert(list.indexOf("applications:firefox-esr.desktop") + 1,
              "applications:org.kde.kate.desktop");
  list.removeAll("applications:org.kde.kmail2.desktop");
  ASSERT_TRUE(run(true).changed);
  // The order from before the sort, Kate after Firefox; the "preferred://" launcher keeps the
  // place it has now, as it did in the sort.
  EXPECT_EQ(shell_.applets.at(0).launchers,
            (QStringList{"applications:org.kde.konsole.desktop", "applications:firefox-esr.desktop",
                         "preferred://filemanager", "applications:org.kde.kate.desktop",
                         "file://" + apps_ + "/org.kde.knights.desktop"}));
}

TEST(PlasmaSortPlan, TheSortsWritesTakeThemselvesBackWhenTheNthFails) {
  TempEnv env;
  // Stands for the undo record of a previous sort, also handed to sortWrites() as the value to put
  // back when a later step fails.
  Preferences::standard().setObject(PlasmaSort::undoKey, "earlier");
  const PlasmaSort::SortPlan plan{
      .applets = {{2, 5, {"b", "a"}}}, .lines = {"/l"}, .snapshot = {{"s", 1}}, .groups = 2};
  const PlasmaSort::Writes writes = PlasmaSort::sortWrites(plan, {{2, 5, {"a", "b"}}}, "earlier");
  EXPECT_EQ(writes.lists, (QList<PlasmaSort::Applet>{{2, 5, {"b", "a"}}}));
  // Each round makes a different step fail, so taking back is tried from every point in the plan.
  for (qsizetype failing = 0; failing < writes.before.steps.size(); ++failing) {
    SCOPED_TRACE(failing);
    struct Failing : Plasma::Arranger::Targets {
      qsizetype n = 0, at = 0;
      bool write(const WritePlan::Write& w) override {
        // Only call number `at` fails. The counter then moves past it, so later calls, including
        // any that take a step back, reach the real targets.
        return n++ == at ? false : Plasma::Arranger::Targets::write(w);
      }
    } targets;
    targets.at = failing;
    // A backup survives a failed round by design, so the one from the last round is removed;
    // otherwise the check below couldn't tell which round wrote it.
    QFile::remove(Plasma::Arranger::backupPath());
    const PlanApplier::Applied applied = PlanApplier::apply(writes.before, targets);
    EXPECT_EQ(applied.failedStep, failing);
    EXPECT_TRUE(applied.failedBacks.isEmpty());
    // The earlier undo stays; the backup, with no way back, stays where it was written: it is
    // the user's list as it was, which no later write may replace.
    EXPECT_EQ(Preferences::standard().objectForKey(PlasmaSort::undoKey), QVariant("earlier"));
    // The backup is step 0. If that step fails there is no file; if a later one fails, the file is
    // already written and stays.
    EXPECT_EQ(QFile::exists(Plasma::Arranger::backupPath()), failing > 0);
  }
}

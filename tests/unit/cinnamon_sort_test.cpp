// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting Cinnamon's pinned apps: the Eval script built from checked data, its answers read, the
// applet's settings file parsed, and the arranger with desktop files on disk, Kestrelle's
// settings in their real files and a stand-in for the shell that answers when told to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <map>

#include "dock/desktop_id.h"
#include "fifo.h"
#include "platform/cinnamon/cinnamon_arranger.h"
#include "platform/cinnamon/cinnamon_eval_write.h"
#include "platform/cinnamon/cinnamon_pinned_file.h"
#include "platform/plan_applier.h"
#include "settings/line_settings.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace kestrelle::Cinnamon;
using PinnedWrite::Result;

namespace {

// Order and repeats drop out here, so what is compared through this is membership alone.
QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

// The script's arguments as the shell's JavaScript reads them: the text after the fixed body,
// "(a, b, c, d)", is a JSON array once its parentheses are brackets. Data that went in as data
// comes out equal; anything that escaped its literal does not parse or does not compare.
std::optional<QJsonArray> argumentsOf(const QByteArray& script, const QByteArray& body) {
  // A script that equals the body has no arguments left; the check for an opening parenthesis then
  // refuses the empty text before the last byte is indexed.
  if (!script.startsWith(body) || !script.endsWith(')')) return std::nullopt;
  QByteArray args = script.mid(body.size());
  if (!args.startsWith('(')) return std::nullopt;
  // Only the outermost pair changes, so parentheses inside a string stay as they are:
  // ("2",[],[],0) becomes ["2",[],[],0].
  args[0] = '[';
  args[args.size() - 1] = ']';
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(args, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  return doc.array();
}

}  // namespace

// The body is cut out of one script and used as the yardstick: a second request must start with
// it, and what follows it must parse back to the four values that went in.
TEST(CinnamonEvalWrite, ScriptTakesCheckedIdsAsDataAndRefusesEverythingElse) {
  const PinnedWrite::Request good{.instance = "2",
                                  .expected = {"nemo.desktop", "org.gnome.Terminal.desktop"},
                                  .ids = {"org.gnome.Terminal.desktop", "nemo.desktop"},
                                  .notAfterUs = 123456789012};
  const std::optional<QByteArray> script = PinnedWrite::script(good);
  ASSERT_TRUE(script);
  // The body is the same whatever the data: only the appended arguments differ.
  const QByteArray body = script->left(script->lastIndexOf("})(") + 2);
  // The cut above keeps "})" in the body and leaves the "(" to the arguments, as argumentsOf()
  // expects. Searching from the end finds the call of the outer function, since nothing in these
  // arguments contains that sequence.
  PinnedWrite::Request other = good;
  other.ids = {"a-b_c.d.desktop"};
  EXPECT_TRUE(PinnedWrite::script(other)->startsWith(body));
  const std::optional<QJsonArray> args = argumentsOf(*script, body);
  ASSERT_TRUE(args) << script->toStdString();
  // The order is instance, expected list, new list, deadline. JSON numbers are compared as doubles
  // here; 123456789012 is far below 2^53, so it survives exactly.
  EXPECT_EQ(*args,
            (QJsonArray{"2", QJsonArray{"nemo.desktop", "org.gnome.Terminal.desktop"},
                        QJsonArray{"org.gnome.Terminal.desktop", "nemo.desktop"}, 123456789012.0}));
  // A deadline of zero is no reason to refuse either: whether a write comes too late is not judged
  // while the script is built.
  EXPECT_TRUE(PinnedWrite::script({.instance = "2", .expected = {}, .ids = {}, .notAfterUs = 0}))
      << "an empty list is a list";

  // Each row spoils one field and keeps the other good: the instance stays "2" for a bad id, the
  // id stays nemo.desktop for a bad instance.
  struct Case {
    const char* what;
    QString instance;
    QString id;  // placed in the new list and, separately, in the expected one
  };
  // The doubled backslash puts the six characters of a JavaScript escape into the id, not the
  // quote they stand for. The NUL is added as a QChar because a C string would end at it. The
  // ten-digit instance is all digits, so its length alone refuses it.
  const std::vector<Case> refused{
      {"a single quote", "2", "a'.desktop"},
      {"a double quote", "2", "a\".desktop"},
      {"a backslash", "2", "a\\u0027.desktop"},
      {"a newline", "2", "a\n.desktop"},
      {"a line separator", "2", QString::fromUtf8("a\u2028.desktop")},
      {"a comment's end", "2", "a*/.desktop"},
      {"a template's start", "2", "${x}.desktop"},
      {"a closing call", "2", "a)).desktop"},
      {"a space", "2", "my app.desktop"},
      {"not ASCII", "2", QString::fromUtf8("caf\u00e9.desktop")},
      {"a folder part", "2", "../x.desktop"},
      {"hidden", "2", ".x.desktop"},
      {"no .desktop", "2", "nemo"},
      {"empty", "2", ""},
      {"a NUL", "2", QString("a") + QChar(0) + ".desktop"},
      {"an instance with code", "2); x(", "nemo.desktop"},
      {"an instance that is no number", "two", "nemo.desktop"},
      {"a negative instance", "-1", "nemo.desktop"},
      {"an empty instance", "", "nemo.desktop"},
      {"an instance too long", "1234567890", "nemo.desktop"},
  };
  for (const Case& c : refused) {
    // The bad id comes second, after a good one, so a check that looked only at the first entry
    // would let it through.
    EXPECT_FALSE(PinnedWrite::script(
        {.instance = c.instance, .expected = {}, .ids = {"nemo.desktop", c.id}, .notAfterUs = 1}))
        << c.what;
    // The expected list goes into the script too and needs the same check. For the instance rows
    // this call has no repeated id, so the instance is all that can be refused.
    EXPECT_FALSE(PinnedWrite::script(
        {.instance = c.instance, .expected = {c.id}, .ids = {"nemo.desktop"}, .notAfterUs = 1}))
        << c.what << " (in the expected list)";
  }
}

// check() is given three things: whether the Eval succeeded, the text it returned and the ids that
// were sent. Stored needs all three to agree; a reason the script names maps to its own result,
// and whatever is left is Failed.
TEST(CinnamonEvalWrite, OnlyAnAnswerOfTheScriptsShapeWithTheListAsAskedIsStored) {
  const QStringList ids{"b.desktop", "a.desktop"};
  struct Case {
    const char* what;
    bool success;
    QString answer;
    Result expected;
  };
  // The list is compared in order, so the same two ids swapped are Failed. "shown" does not
  // decide: the list is stored even where the applet did not reload. A failed Eval outweighs a
  // well-formed answer. The huge row carries the right list behind 300 KiB of padding, so nothing
  // but its size can refuse it.
  const std::vector<Case> cases{
      {"stored", true, R"({"done":true,"shown":true,"pinned":["b.desktop","a.desktop"]})",
       Result::Stored},
      {"stored, the applet's reload failed", true,
       R"({"done":true,"shown":false,"pinned":["b.desktop","a.desktop"]})", Result::Stored},
      {"another list", true, R"({"done":true,"pinned":["a.desktop","b.desktop"]})", Result::Failed},
      {"a number among the ids", true, R"({"done":true,"pinned":["b.desktop",1]})", Result::Failed},
      {"no list", true, R"({"done":true})", Result::Failed},
      {"late", true, R"({"done":false,"why":"late"})", Result::Late},
      {"gone", true, R"({"done":false,"why":"gone"})", Result::Gone},
      {"changed", true, R"({"done":false,"why":"changed"})", Result::Changed},
      {"unsaved", true, R"({"done":false,"why":"unsaved"})", Result::Unsaved},
      {"an unknown reason", true, R"({"done":false,"why":"?"})", Result::Failed},
      {"done as text", true, R"({"done":"true","pinned":["b.desktop","a.desktop"]})",
       Result::Failed},
      {"the script threw", false, R"({"stack":"x","lineNumber":1})", Result::Failed},
      {"the script threw, with the right shape", false,
       R"({"done":true,"pinned":["b.desktop","a.desktop"]})", Result::Failed},
      {"nothing", true, "", Result::Failed},
      {"not JSON", true, "{done: true", Result::Failed},
      {"an array", true, "[true]", Result::Failed},
      {"huge", true,
       R"({"done":true,"pad":")" + QString(300 * 1024, 'x') +
           R"(","pinned":["b.desktop","a.desktop"]})",
       Result::Failed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PinnedWrite::check(c.success, c.answer, ids).result, c.expected) << c.what;
}

TEST(CinnamonPinnedFile, ParsesTheAppletsListAndNamesWhatIsWrong) {
  // The value is what counts, not the default beside it: x.desktop must not turn up in the result.
  EXPECT_EQ(PinnedFile::parse(R"({"layout":{"type":"layout"},"pinned-apps":{"type":"generic",
      "default":["x.desktop"],"value":["nemo.desktop","org.gnome.Terminal.desktop"]}})")
                .ids,
            (QStringList{"nemo.desktop", "org.gnome.Terminal.desktop"}));
  // An empty list is a result, distinct from the absent one that damaged content gives.
  EXPECT_EQ(PinnedFile::parse(R"({"pinned-apps":{"value":[]}})").ids, QStringList{});

  // One bad entry spoils the whole list. Dropping just that entry would yield a shorter list that
  // looks valid, and a sort starting from it would lose a pinned app.
  const std::vector<std::pair<const char*, QByteArray>> damaged{
      {"cut short", R"({"pinned-apps":{"value":["nemo.desktop")"},
      {"not JSON", "\xff\xfe"},
      {"empty", ""},
      {"an array", R"([{"pinned-apps":{"value":[]}}])"},
      {"no setting", R"({"layout":{}})"},
      {"a setting without its value", R"({"pinned-apps":{"default":[]}})"},
      {"a value that is no list", R"({"pinned-apps":{"value":"nemo.desktop"}})"},
      {"a number among the ids", R"({"pinned-apps":{"value":["nemo.desktop",2]}})"},
      {"an id with a quote", R"({"pinned-apps":{"value":["a'.desktop"]}})"},
  };
  for (const auto& [what, content] : damaged) {
    const PinnedFile::Read read = PinnedFile::parse(content);
    // Both halves matter: no ids, so that a caller cannot go on with a partial list, and a problem
    // text, so that it can say why.
    EXPECT_FALSE(read.ids) << what;
    EXPECT_FALSE(read.problem.isEmpty()) << what;
  }

  TempEnv env;
  const QString dir = env.root() + "/spices";
  // mkpath() creates the spices folder along with the folder posing as a file, so it has to come
  // before the FIFO is made in there.
  QDir().mkpath(dir + "/folder.json");
  ASSERT_TRUE(makeFifo(dir + "/fifo.json"));
  // Valid JSON with a valid empty list, padded by 2 MiB: only the limit on size can turn it down.
  env.writeRawFile(dir + "/huge.json",
                   R"({"pinned-apps":{"value":[]},"pad":")" + QByteArray(2 << 20, 'x') + "\"}");
  for (const auto& row :
       std::vector<std::pair<QString, QString>>{{"folder.json", "is a folder"},
                                                {"fifo.json", "is a FIFO"},
                                                {"huge.json", "is too large"},
                                                {"missing.json", "does not exist"}}) {
    // Named copies, not a structured binding: clang 14 takes no binding into a lambda.
    const QString& name = row.first;
    const QString& says = row.second;
    PinnedFile::Read read;
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A read that
    // opened the path without looking at its type first would hang the test run, hence the guard
    // around every row.
    ASSERT_TRUE(returnsWithoutBlocking(dir + "/fifo.json",
                                       [&] { read = PinnedFile::read(dir + '/' + name); }));
    EXPECT_FALSE(read.ids) << name.toStdString();
    EXPECT_TRUE(read.problem.contains(says))
        << name.toStdString() << ": " << read.problem.toStdString();
  }
}

// An entry reads panel, zone, order, applet, instance, separated by colons. Candidates are ranked
// by panel number, then zone, then order within the zone, and the instance of the first one is
// returned.
TEST(CinnamonPinnedFile, TheListSortedIsTheFirstOnTheFirstPanel) {
  const QString gwl = "grouped-window-list@cinnamon.org";
  struct Case {
    const char* what;
    QStringList applets;
    std::optional<QString> expected;
  };
  // In the second row panel1 wins with 9 though it is on the right at order 5 and panel2 is on the
  // left at 0: the panel is compared before the zone. Panel numbers compare as numbers, since as
  // text "panel10" would precede "panel9". The last row's first four entries lack the order, a
  // numeric panel, a known zone and a numeric instance, which leaves panel2's 8.
  const std::vector<Case> cases{
      {"Cinnamon's default",
       {"panel1:left:0:menu@cinnamon.org:0", "panel1:left:2:" + gwl + ":2",
        "panel1:right:0:systray@cinnamon.org:3"},
       "2"},
      {"a lower panel wins", {"panel2:left:0:" + gwl + ":7", "panel1:right:5:" + gwl + ":9"}, "9"},
      {"left before the centre",
       {"panel1:center:0:" + gwl + ":4", "panel1:left:3:" + gwl + ":5"},
       "5"},
      {"order within a zone", {"panel1:left:3:" + gwl + ":5", "panel1:left:1:" + gwl + ":6"}, "6"},
      {"panel10 after panel9",
       {"panel10:left:0:" + gwl + ":1", "panel9:left:0:" + gwl + ":2"},
       "2"},
      {"none", {"panel1:left:0:menu@cinnamon.org:0"}, std::nullopt},
      {"damaged entries are skipped",
       {"panel1:left:" + gwl + ":1", "panelX:left:0:" + gwl + ":2", "panel1:top:0:" + gwl + ":3",
        "panel1:left:0:" + gwl + ":4; x", "panel2:left:0:" + gwl + ":8"},
       "8"},
  };
  for (const Case& c : cases) EXPECT_EQ(PinnedFile::listInstance(c.applets), c.expected) << c.what;
}

// The rollback of the sort's and the undo's plans under Cinnamon's keys: whichever write fails,
// every store holds what it held before.
TEST(CinnamonSortPlans, AFailedWriteTakesBackEveryOneBeforeIt) {
  const QList<FavoritesSort::Favorite> favorites{
      {.id = "term.desktop", .path = "/a/term.desktop", .group = "System"},
      {.id = "web.desktop", .path = "/a/web.desktop", .group = "Network"},
      {.id = "mail.desktop", .path = "/a/mail.desktop", .group = "Network"}};
  const QStringList before{"term.desktop", "web.desktop", "mail.desktop"};
  const FavoritesSort::SortPlan plan = FavoritesSort::planSort(favorites, {}, {});
  // The value of an earlier undo is handed in so that a rollback has something definite to restore
  // under the undo key, not just an absence.
  const FavoritesSort::Writes sort =
      FavoritesSort::sortWrites(plan, before, QVariant("an earlier undo"), Arranger::keys());
  // With a single step no write could fail after another had succeeded, and the loop below would
  // prove nothing about taking writes back.
  ASSERT_GE(sort.before.steps.size(), 2);
  // The planning is shared with the GNOME sort; with the arranger's keys no step may land on a
  // target named for favorites.
  for (const WritePlan::Step& s : sort.before.steps)
    EXPECT_FALSE(s.write.target.contains("favorite")) << s.write.target.toStdString();

  // A store in memory that refuses exactly one write, the one numbered failAt counting from 0. At
  // -1 it refuses none.
  struct Stores : PlanApplier::Targets {
    std::map<QString, QVariant> held{
        {WritePlan::settingTarget(QString::fromLatin1(Arranger::keys().undoKey)),
         "an earlier undo"}};
    int failAt = -1, writes = 0;
    bool write(const WritePlan::Write& w) override {
      // The count goes up on the refused write as well, so the rollback's own writes get later
      // numbers and succeed.
      if (writes++ == failAt) return false;
      held[w.target] = w.value;
      return true;
    }
  };
  for (int n = 0; n < int(sort.before.steps.size()); ++n) {
    Stores stores;
    const auto start = stores.held;
    stores.failAt = n;
    const PlanApplier::Applied applied = PlanApplier::apply(sort.before, stores);
    // The failure is reported by the index of the step, which equals n because each step makes one
    // write until one fails.
    EXPECT_EQ(applied.failedStep, n);
    // The backup has no way back (it is written only where there is none); all else does.
    auto now = stores.held;
    now.erase(QString::fromLatin1(Arranger::keys().backupTarget));
    // Whole maps are compared, so a target left behind by an undone write shows up as well as a
    // wrong value.
    EXPECT_EQ(now, start) << "write " << n << " failed";
  }
}

namespace {

// The shell as the arranger meets it: the list read from its file, and writes that wait for
// answer() as an Eval waits for the shell.
class FakeList : public PinnedList {
 public:
  Read read() override {
    ++reads;
    // The file is named even when reading fails, since the refusal shown to the user joins it with
    // the problem: "/spices/2.json is damaged".
    if (!readable) return {.ids = std::nullopt, .file = "/spices/2.json", .problem = "is damaged"};
    return {.ids = list, .file = "/spices/2.json", .problem = {}};
  }
  // False means nothing was sent and the callback will not be called; true means it is kept until
  // answer(). The counter rises in both cases, so an unchanged count shows that no write was even
  // tried.
  bool write(const QStringList& expected, const QStringList& ids, Done done) override {
    ++writes;
    if (!reachable) return false;
    EXPECT_EQ(expected, list) << "a write starts from the list just read";
    sent = ids;
    pendingDone = std::move(done);
    return true;
  }
  // The shell's answer: the list is taken only when it says Stored, as the script does.
  void answer(Result result) {
    if (result == Result::Stored) list = sent;
    // The callback is moved out before it runs, so a new write started from inside it can store
    // its own callback without having it wiped afterwards.
    std::exchange(pendingDone, {})({result, {}});
  }
  QStringList list;
  QStringList sent;
  Done pendingDone;
  // Tests switch these off to play a damaged settings file and a shell that cannot be reached.
  bool readable = true;
  bool reachable = true;
  int reads = 0, writes = 0;
};

// A whole setup for one arranger test: desktop files in a temporary folder, six pinned ids, two
// stored lines and the fake shell. Outcomes that arrive after an answer are collected in settled_.
struct Rig {
  Rig() {
    apps_ = env_.root() + "/applications";
    entry("term.desktop", "System;TerminalEmulator;");
    entry("web.desktop", "Network;WebBrowser;");
    entry("edit.desktop", "Utility;TextEditor;");
    entry("mail.desktop", "Network;Email;");
    entry("calc.desktop", "Utility;Calculator;");
    // One id has no desktop file, so it has no categories to be grouped by.
    list_.list = {"term.desktop",          "web.desktop",  "edit.desktop",
                  "not-installed.desktop", "mail.desktop", "calc.desktop"};
    // One line belongs to a path outside the pinned apps and has to survive a sort; the other, on
    // the terminal, is the sort's to replace.
    Preferences::standard().setObject(kDefaultsKey,
                                      QStringList{"/elsewhere/line", path("term.desktop")});
    // A key the arranger has no business with, there to show up in settings() if a write or an
    // undo disturbs it.
    Preferences::standard().setObject("unrelated", "kept");
    arranger_.whenSettled([this](const DockArranger::Outcome& o) { settled_.push_back(o); });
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
  QVariant settings() {
    // Synchronized first, then read from the file itself, so comparisons cover what reached the
    // disk and not just what is held in memory.
    Preferences::standard().synchronize();
    return plist::readFile(env_.prefsFile(Preferences::standard().name())).value_or(QVariant());
  }
  // A sort or undo that the shell answers with `result`: the outcome it settles with.
  DockArranger::Outcome answered(const DockArranger::Outcome& sent, Result result) {
    // A sent change must not claim success yet: it is pending, and changed stays false until the
    // answer.
    EXPECT_TRUE(sent.pending) << sent.refusal.toStdString() << " " << sent.detail.toStdString();
    EXPECT_FALSE(sent.changed);
    // Without a pending write there is no callback to answer, so the outcome is handed back and
    // the failed expectation tells the story.
    if (!sent.pending) return sent;
    // Cleared so that the count below covers this answer alone: it must settle exactly once.
    settled_.clear();
    list_.answer(result);
    EXPECT_EQ(settled_.size(), 1u);
    return settled_.empty() ? DockArranger::Outcome{} : settled_.back();
  }

  // The order of these members matters: the arranger holds on to the list and must be built after
  // it and destroyed before it, and the temporary environment has to outlast them all.
  TempEnv env_;
  QString apps_;
  FakeList list_;
  Arranger arranger_{list_, [this] { return QStringList{apps_}; }};
  std::vector<DockArranger::Outcome> settled_;
};

}  // namespace

// The id without a file stays at index 3 while the other five fill the places around it. From
// term, web, edit, not-installed, mail, calc comes web, mail, edit, not-installed, calc, term.
TEST(CinnamonArranger, SortGroupsThePinnedAppsAndUndoPutsBackExactlyWhatWasThere) {
  Rig t;
  const QStringList before = t.list_.list;
  const QVariant settingsBefore = t.settings();

  const DockArranger::Outcome sorted = t.answered(t.arranger_.sort(48), Result::Stored);
  EXPECT_TRUE(sorted.changed);
  EXPECT_TRUE(sorted.refusal.isEmpty()) << sorted.refusal.toStdString();
  // Web, Communication, the editor's and the calculator's groups, the terminal's; the id without
  // a file keeps its place.
  EXPECT_EQ(t.list_.list, (QStringList{"web.desktop", "mail.desktop", "edit.desktop",
                                       "not-installed.desktop", "calc.desktop", "term.desktop"}))
      << t.list_.list.join(' ').toStdString();
  // Five groups need four lines, each keyed by the app before the boundary. The terminal now comes
  // last, so its earlier line goes, while the line on the foreign path stays.
  EXPECT_EQ(t.lines(), set({t.path("web.desktop"), t.path("mail.desktop"), t.path("edit.desktop"),
                            t.path("calc.desktop"), "/elsewhere/line"}))
      << QStringList(t.lines().cbegin(), t.lines().cend()).join(' ').toStdString();
  EXPECT_TRUE(Preferences::standard().objectForKey(t.arranger_.undoKey()).isValid());
  EXPECT_FALSE(Preferences::standard().objectForKey(FavoritesSort::undoKey).isValid())
      << "never GNOME's undo";
  // The backup is a property list holding the order from before the sort, under the applet's own
  // setting name.
  const QVariantMap kept = plist::readFile(Arranger::backupPath()).value_or(QVariant()).toMap();
  EXPECT_EQ(kept.value("pinned-apps").toStringList(), before);

  // A second press finds nothing to do and sends nothing.
  const int writes = t.list_.writes;
  EXPECT_FALSE(t.arranger_.sort(48).changed);
  EXPECT_EQ(t.list_.writes, writes);

  // An undo rewrites the pinned list as well, so it also waits for the shell before it counts as
  // done.
  const DockArranger::Outcome undone = t.answered(t.arranger_.undo(), Result::Stored);
  EXPECT_TRUE(undone.changed);
  EXPECT_EQ(t.list_.list, before);
  // The whole file is compared, so the undo record written by the sort must be gone too; that is
  // why the second undo below finds nothing.
  EXPECT_EQ(t.settings(), settingsBefore) << "lines, styles and everything else as before";
  EXPECT_FALSE(t.arranger_.undo().changed) << "one undo";
}

// Whatever keeps the list from being taken (the file damaged, the shell away, refusing, slow or
// answering what it never says), the list, the lines, Kestrelle's settings and the backup folder
// are as they were, and the refusal says why.
TEST(CinnamonArranger, AListThatIsNotTakenLeavesEverythingAsItWas) {
  // An empty arrange leaves the setup healthy, so the trouble comes from the answer alone. The
  // last field is a fragment looked for in the refusal and its detail together.
  struct Case {
    const char* what;
    std::function<void(Rig&)> arrange;
    std::optional<Result> answer;  // absent: refused before anything is sent
    const char* says;
  };
  const std::vector<Case> cases{
      {"a damaged file", [](Rig& t) { t.list_.readable = false; }, {}, "/spices/2.json is damaged"},
      {"no shell on the bus", [](Rig& t) { t.list_.reachable = false; }, {}, "is it running"},
      {"the list moved meanwhile", {}, Result::Changed, "changed while"},
      {"the settings file is read-only",
       {},
       Result::Unsaved,
       "/spices/2.json could not be written"},
      {"no answer in time", {}, Result::NoAnswer, "did not answer in time"},
      {"answered too late", {}, Result::Late, "did not answer in time"},
      {"the applet is gone", {}, Result::Gone, "no longer runs"},
      {"an answer of another shape", {}, Result::Failed, "may not be supported"},
      {"a backup that cannot be written",
       [](Rig& t) {
         // A plain file takes the place of the folder meant to hold the backup, so the backup
         // cannot be created whatever rights the test runs with.
         t.env_.writeRawFile(QFileInfo(Arranger::backupPath()).absolutePath(), "a file");
       },
       {},
       "backup"},
      {"a FIFO in an entry's place",
       [](Rig& t) {
         // The path has to be free before a FIFO can be made there.
         QFile::remove(t.path("mail.desktop"));
         ASSERT_TRUE(makeFifo(t.path("mail.desktop")));
       },
       {},
       "mail.desktop is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig t;
    if (c.arrange) c.arrange(t);
    // Both snapshots are taken after arrange has run, so what the row itself set up does not count
    // as a change.
    const QStringList before = t.list_.list;
    const QVariant settingsBefore = t.settings();
    DockArranger::Outcome outcome;
    // The guard serves the FIFO row, where reading the desktop entry carelessly would block; the
    // other rows simply pass through it.
    ASSERT_TRUE(
        returnsWithoutBlocking(t.path("mail.desktop"), [&] { outcome = t.arranger_.sort(48); }));
    if (c.answer) outcome = t.answered(outcome, *c.answer);
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.pending);
    EXPECT_TRUE((outcome.refusal + ' ' + outcome.detail).contains(c.says))
        << (outcome.refusal + ' ' + outcome.detail).toStdString();
    EXPECT_EQ(t.list_.list, before);
    EXPECT_EQ(t.settings(), settingsBefore);
    // A backup that fails refuses the sort before anything is sent, so the backup precedes the
    // list's write. A refusal that comes back later must therefore remove it again.
    EXPECT_FALSE(QFile::exists(Arranger::backupPath())) << "no backup of a sort that never was";
  }
}

// While an answer is awaited, another sort or an undo is refused and sends nothing; an undo the
// shell refuses keeps the way back for a later try.
TEST(CinnamonArranger, OneChangeAtATimeAndAFailedUndoKeepsItsWayBack) {
  Rig t;
  const QStringList before = t.list_.list;
  const DockArranger::Outcome sent = t.arranger_.sort(48);
  ASSERT_TRUE(sent.pending);
  const int writes = t.list_.writes;
  // Both attempts are made while the first sort is still unanswered; the count below shows that
  // neither reached the shell.
  EXPECT_FALSE(t.arranger_.sort(48).refusal.isEmpty());
  EXPECT_FALSE(t.arranger_.undo().refusal.isEmpty());
  EXPECT_EQ(t.list_.writes, writes);
  // The first sort still completes normally: the refused attempts must not have disturbed its
  // waiting callback.
  ASSERT_TRUE(t.answered(sent, Result::Stored).changed);
  const QByteArray backup = [] {
    QFile f(Arranger::backupPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(backup.isEmpty());

  const DockArranger::Outcome refused = t.answered(t.arranger_.undo(), Result::Unsaved);
  EXPECT_FALSE(refused.changed);
  // If a failed undo dropped this record, the retry below would have nothing to restore from.
  EXPECT_TRUE(Preferences::standard().objectForKey(t.arranger_.undoKey()).isValid());
  EXPECT_TRUE(QFile::exists(Arranger::backupPath())) << "the first sort's backup stays";
  EXPECT_TRUE(t.answered(t.arranger_.undo(), Result::Stored).changed);
  EXPECT_EQ(t.list_.list, before);
}

// The store, and the shell's answer with it, may outlive the arranger: the late answer finds it
// gone and writes nothing.
TEST(CinnamonArranger, AnAnswerAfterTheArrangersEndDoesNothing) {
  Rig t;
  // A separate arranger on the heap, so that it can be destroyed while the list and its waiting
  // callback live on. The one inside the setup stays idle.
  auto arranger = std::make_unique<Arranger>(t.list_, [&t] { return QStringList{t.apps_}; });
  ASSERT_TRUE(arranger->sort(48).pending);
  arranger.reset();
  // Taken after the arranger is gone, so what the sort wrote before sending is already included
  // and only the late answer is measured.
  const QVariant settingsBefore = t.settings();
  // The list still holds the callback of the destroyed arranger and calls it here; that callback
  // has to notice the end of its owner before touching it.
  t.list_.answer(Result::Stored);
  EXPECT_EQ(t.settings(), settingsBefore);
}

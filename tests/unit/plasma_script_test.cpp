// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// plasmashell's scripts as Kestrelle builds them from launcher lists, and their answers: no list
// read from anywhere may change what a script does, and only an answer of ours is taken.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/plasma/plasma_script.h"

using namespace kestrelle;
using namespace kestrelle::Plasma;

namespace {

// What a script would be made of apart from the data: the same code around other lists.
QString skeleton(QString script) {
  // Each double-quoted literal becomes S, and an escaped quote does not end the match, so a name
  // like "a\"b" is still one S. The code's own literals, such as the config key, are replaced as
  // well; numbers are not.
  static const QRegularExpression strings(QStringLiteral(R"("(?:[^"\\]|\\.)*")"));
  return script.replace(strings, QStringLiteral("S"));
}

}  // namespace

// One table drives four ways in: the check itself, the literal, the new list and the old list of a
// change. All must agree on every launcher, so a character allowed in one of them alone fails
// here.
TEST(PlasmaScript, OnlyLauncherCharactersAreTaken) {
  struct Case {
    QString launcher;
    bool safe;
  };
  const QList<Case> cases = {
      {"applications:org.kde.dolphin.desktop", true},
      {"applications:firefox-esr.desktop", true},
      {"file:///home/u/.local/share/applications/my%20app.desktop", true},
      {"preferred://browser", true},
      {"applications:c++-ide@1~2.desktop", true},
      {"", false},
      {"applications:a\".desktop", false},
      {"applications:a'.desktop", false},
      {"applications:a\\\".desktop", false},
      {"applications:a\"); quit(); (\".desktop", false},
      {"applications:a,b.desktop", false},
      {"applications:a b.desktop", false},
      {"applications:a\nb.desktop", false},
      {QString::fromUtf8("applications:a\u2028b.desktop"), false},  // a JS line terminator
      {QString::fromUtf8("applications:caf\u00e9.desktop"), false},
      {"applications:a`${x}`.desktop", false},
      {"applications:a;b.desktop", false},
      {"applications:<b>.desktop", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launcher.toStdString());
    EXPECT_EQ(Script::isSafeLauncher(c.launcher), c.safe);
    // A launcher that is not safe gets no literal at all; it is refused, not escaped into
    // something harmless.
    EXPECT_EQ(Script::literal(c.launcher).has_value(), c.safe);
    // A change is the applet as it was read (containment 2, applet 5, its launchers) followed by
    // the launchers to store. Here the launcher under test is in the list to store.
    const Script::Change change{{2, 5, {"applications:a.desktop"}}, {c.launcher}};
    EXPECT_EQ(Script::writeScript({change}).has_value(), c.safe);
    // Now it stands in the old list. That list is not the one to be stored, yet one bad entry in
    // it must also refuse the whole script.
    const Script::Change back{{2, 5, {c.launcher}}, {"applications:a.desktop"}};
    EXPECT_EQ(Script::writeScript({back}).has_value(), c.safe);
  }
}

TEST(PlasmaScript, TheDataNeverChangesTheCode) {
  // "/" is escaped, so that no comment or tag can ever open around a literal; the code around the
  // lists is the same whatever they hold.
  EXPECT_EQ(Script::literal("file:///a/b.desktop"), R"("file:\/\/\/a\/b.desktop")");
  // The result is dereferenced without a check, so every launcher here must be one the writer
  // takes.
  const QString one = *Script::writeScript(
      {{{2, 5, {"applications:a.desktop"}}, {"applications:b.desktop", "preferred://browser"}}});
  // The ids and the list lengths match the first script (one launcher before, two after), because
  // the skeleton keeps numbers and leaves one S for each literal. A third launcher would make the
  // skeletons differ with no fault in the script.
  const QString other =
      *Script::writeScript({{{2, 5, {"file:///x/y%22z.desktop"}},
                             {"applications:q.desktop", "applications:p.desktop"}}});
  EXPECT_EQ(skeleton(one), skeleton(other));
  // Ids are numbers the script was given, never text.
  EXPECT_TRUE(one.contains("containment: 2, applet: 5"));
  // The empty list goes first, so that plasmashell shows an order-only change.
  EXPECT_LT(one.indexOf(R"(writeConfig("launchers", []))"),
            one.indexOf(R"(writeConfig("launchers", kestrelleChanges[i].after))"));
  // Every check is made before the first write.
  EXPECT_LT(one.lastIndexOf("throw"), one.indexOf("writeConfig"));
}

// An answer is taken whole or not at all: one bad id or launcher gives nullopt, not a shorter
// list.
TEST(PlasmaScript, ReadAnswersAreCheckedBeforeTheyAreTaken) {
  using Applets = QList<PlasmaSort::Applet>;
  struct Case {
    const char* name;
    QString answer;
    // nullopt is a refused answer. An empty list is a valid one, from a desktop with no task
    // manager, and the two must stay distinct.
    std::optional<Applets> read;
  };
  // Launchers come either as one comma-joined text or as one text each, and both end as the same
  // flat list. A single empty text means no launchers, but an empty piece between two commas
  // refuses the answer. A newline after the JSON is allowed; a second JSON object is not.
  const QList<Case> cases = {
      {"plasmashell 5.27: the stored text",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":["applications:a.desktop,preferred://browser"]}]})",
       Applets{{2, 5, {"applications:a.desktop", "preferred://browser"}}}},
      {"an array of entries",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":["applications:a.desktop","applications:b.desktop"]},{"containment":9,"applet":12,"launchers":[]}]})",
       Applets{{2, 5, {"applications:a.desktop", "applications:b.desktop"}}, {9, 12, {}}}},
      {"no task manager",
       R"({"kestrelle":1,"applets":[]})"
       "\n",
       Applets{}},
      {"empty text stored",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":[""]}]})",
       Applets{{2, 5, {}}}},
      {"not ours", R"({"applets":[]})", std::nullopt},
      {"not JSON", "ok", std::nullopt},
      {"empty", "", std::nullopt},
      {"two answers", R"({"kestrelle":1,"applets":[]}{"kestrelle":1,"applets":[]})", std::nullopt},
      {"an id as text",
       R"({"kestrelle":1,"applets":[{"containment":"2","applet":5,"launchers":[]}]})",
       std::nullopt},
      {"launchers not a list",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":"applications:a.desktop"}]})",
       std::nullopt},
      {"an escaped comma",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":["applications:a\\,b.desktop"]}]})",
       std::nullopt},
      {"a hostile entry",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":["applications:a\"); x(\".desktop"]}]})",
       std::nullopt},
      {"an empty entry between",
       R"({"kestrelle":1,"applets":[{"containment":2,"applet":5,"launchers":["applications:a.desktop,,applications:b.desktop"]}]})",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Script::parseRead(c.answer), c.read);
  }
}

TEST(PlasmaScript, AWriteCountsOnlyWhenEveryListReadsAsWritten) {
  // The first change only reorders its list, the second adds a launcher. The answer must hold one
  // list for each, in this order.
  const QList<Script::Change> changes = {
      {{2, 5, {"applications:a.desktop", "applications:b.desktop"}},
       {"applications:b.desktop", "applications:a.desktop"}},
      {{9, 12, {"applications:c.desktop"}}, {"applications:c.desktop", "applications:d.desktop"}}};
  struct Case {
    const char* name;
    QString answer;
    bool stored;
  };
  // The first case mixes the two forms, joined text for one list and separate entries for the
  // other, and still counts as stored. In the second case only the first list is wrong, which is
  // enough to fail the whole write.
  const QList<Case> cases = {
      {"both read back",
       R"({"kestrelle":1,"written":[["applications:b.desktop,applications:a.desktop"],["applications:c.desktop","applications:d.desktop"]]})",
       true},
      {"one kept its old order",
       R"({"kestrelle":1,"written":[["applications:a.desktop,applications:b.desktop"],["applications:c.desktop,applications:d.desktop"]]})",
       false},
      {"one missing",
       R"({"kestrelle":1,"written":[["applications:b.desktop,applications:a.desktop"]]})", false},
      {"not ours", R"({"written":[]})", false},
      {"nothing printed", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Script::parseWrite(c.answer, changes), c.stored);
  }
}

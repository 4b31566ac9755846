// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The texts a person meets: the German catalogue is complete and keeps every placeholder, its
// texts fit the panel's and the welcome window's controls on every Dock's words, and each Dock
// host's words leave the Mac's behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include "panel/dock_model.h"
#include "panel/host_words.h"
#include "panel/ui/panel_view.h"
#include "panel/ui/welcome_step.h"
#include "panel/ui/welcome_view.h"
#include "platform/dashtodock/dash_to_dock_host.h"
#include "platform/plank/plank_dock_host.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// The catalogue is checked as data: a temporary copy is brought up to date from the sources,
// parsed into plain records and compared text by text. The words are checked as the hosts give
// them and as shown: a model takes one host's words, real windows are built on it, and their sizes
// and labels are read back. The tests share only the application's translator, which must be
// installed before the German windows are built and is taken out when that test ends.
struct Entry {
  QString context;
  QString source;
  QString translation;
  bool unfinished = false;
};

// Relies on the order of elements in a .ts file: a context's name comes before its messages and a
// source before its translation, so each translation completes one record.
std::vector<Entry> readCatalogue(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
  std::vector<Entry> entries;
  QXmlStreamReader xml(&file);
  QString context;
  Entry entry;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("message")) {
      entry = {.context = context};
    } else if (xml.name() == QLatin1String("source")) {
      entry.source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      // Any type mark counts, vanished as well as unfinished. The attributes are read first,
      // because readElementText moves the reader on to the end tag, where they are gone.
      entry.unfinished = !type.isEmpty();
      entry.translation = xml.readElementText();
      entries.push_back(entry);
    }
  }
  // The loop ends on a parse error just as at the end of the file, so without this a broken
  // catalogue would pass for a short one. A child element inside a text read above is such an
  // error too.
  EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
  return entries;
}

QStringList placeholders(const QString& text) {
  QStringList found;
  static const QRegularExpression arg(QStringLiteral("%\\d"));
  for (const auto& m : arg.globalMatch(text)) found.append(m.captured());
  // Sorted, so that a translation may put its placeholders in another order; repeats stay, so
  // their number must match. "%2 von %1" and "%1 of %2" both give %1, %2, while "%1 %1" differs
  // from "%1".
  found.sort();
  return found;
}

// The German catalogue installed for one test, and taken away after it: the other tests read
// the English source texts.
class German {
 public:
  German() {
    // The compiled catalogue, not the .ts file that the first test reads. A failed load is
    // reported here, but the test runs on with the source texts.
    EXPECT_TRUE(translator_.load(QStringLiteral(KESTRELLE_QM_DIR "/kestrelle_de.qm")));
    QCoreApplication::installTranslator(&translator_);
  }
  ~German() { QCoreApplication::removeTranslator(&translator_); }

 private:
  QTranslator translator_;
};

struct Words {
  const char* dock;
  HostWords words;
};

// Built anew on each call, so that a text looked up while the words are made meets the translator
// installed at that time.
std::vector<Words> everyDocksWords() {
  return {{"simulated", HostWords{}},
          {"plank", Plank::Host::ownWords()},
          {"dash-to-dock", DashToDock::Host::ownWords()}};
}

// Every button of the window shown whole: as wide as its text asks and inside the window.
void expectButtonsFit(QWidget* window, const char* where) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // Asks whether the button would show along with its window, so one hidden in this state,
    // perhaps never laid out, is not measured.
    if (!b->isVisibleTo(window)) continue;
    const QRect in(b->mapTo(window, QPoint()), b->size());
    EXPECT_GE(b->width(), b->sizeHint().width()) << where << ": " << qPrintable(b->text());
    EXPECT_TRUE(window->rect().contains(in)) << where << ": " << qPrintable(b->text());
  }
}

}  // namespace

TEST(GermanCatalogue, EveryTextIsTranslatedAndKeepsItsPlaceholders) {
  // The catalogue as the sources stand now: a text added and not translated shows as unfinished.
  QTemporaryDir dir;
  const QString ts = dir.filePath(QStringLiteral("kestrelle_de.ts"));
  // lupdate rewrites the file it is given, so it gets a copy and the source tree stays as it is.
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(KESTRELLE_SOURCE_DIR "/translations/kestrelle_de.ts"), ts));
  QProcess lupdate;
  // Texts gone from the sources are dropped by -no-obsolete; kept, they would bear a type mark and
  // fail as unfinished below.
  lupdate.start(QStringLiteral(KESTRELLE_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                 QStringLiteral("-no-obsolete"), QStringLiteral("-recursive"),
                 QStringLiteral(KESTRELLE_SOURCE_DIR "/src"), QStringLiteral("-ts"), ts});
  // False also when the tool could not be started. A failure stops the test, since a copy not
  // updated would say nothing of texts newly added.
  ASSERT_TRUE(lupdate.waitForFinished(60000));
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

  const std::vector<Entry> entries = readCatalogue(ts);
  // Keeps the loop from passing on a list that came out empty.
  EXPECT_GT(entries.size(), 100u);
  for (const Entry& e : entries) {
    const std::string where = (e.context + QStringLiteral(": ") + e.source).toStdString();
    EXPECT_FALSE(e.unfinished) << where;
    EXPECT_FALSE(e.translation.isEmpty()) << where;
    EXPECT_EQ(placeholders(e.translation), placeholders(e.source)) << where;
    // A text that ends in a space runs on into what follows it (the status item's symbol).
    EXPECT_EQ(e.translation.endsWith(' '), e.source.endsWith(' ')) << where;
    EXPECT_EQ(e.translation.startsWith(' '), e.source.startsWith(' ')) << where;
  }
}

TEST(GermanTexts, FitThePanelAndTheWelcomeWindowOnEveryDock) {
  TempEnv env;
  const German german;
  for (const Words& dock : everyDocksWords()) {
    for (const bool trusted : {true, false}) {
      for (const bool offersEditLines : {false, true}) {
        const std::string where = std::string(dock.dock) + (trusted ? " trusted" : " untrusted") +
                                  (offersEditLines ? " edit lines" : "");
        DockModel model;
        model.words = dock.words;
        model.offersEditLines = offersEditLines;
        model.setTrusted(trusted);
        model.setCanUndoSort(true);
        model.setLineCount(3);
        PanelView panel(model);
        panel.show();
        panel.adjustSize();
        EXPECT_EQ(panel.width(), 380) << where << ": the panel keeps its width";
        // Also shows that the German texts are in use; with the English ones the fit checks would
        // prove nothing about German.
        EXPECT_EQ(panel.lineCountLabel()->text(), "3 Linien");
        expectButtonsFit(&panel, where.c_str());

        WelcomeView welcome(model, {});
        welcome.show();
        EXPECT_EQ(welcome.width(), 460) << where;
        EXPECT_LE(welcome.height(), 900 - 40) << where << ": under a title bar on a 900 screen";
        expectButtonsFit(&welcome, where.c_str());
      }
    }
  }
}

TEST(DockWords, LinuxDocksSayAltAndTheirOwnPlaceAndTheMacKeepsItsWords) {
  const QStringList macWords = {QStringLiteral("\u2325"), QStringLiteral("Option"),
                                QStringLiteral("menu bar"), QStringLiteral("System Settings"),
                                QStringLiteral("Privacy")};
  struct Case {
    HostWords words;
    QString place;     // where Kestrelle's item is
    QString menuOpen;  // how a line's menu opens
  };
  const std::vector<Case> linux = {
      {Plank::Host::ownWords(), QStringLiteral("in the tray"),
       QStringLiteral("Right-click a line")},
      {DashToDock::Host::ownWords(), QStringLiteral("in the top bar"),
       QStringLiteral("Hold Alt and right-click a line")},
  };
  for (const Case& c : linux) {
    const HostWords& w = c.words;
    const QStringList texts = {w.keySymbol,    w.keyName,     w.addLine, w.lookBefore,
                               w.lookAfter,    w.sortTooltip, w.hint,    w.editHint,
                               w.openSettings, w.accessButton};
    // Letter case is ignored and parts of words count, so "options" in a Linux text would fail for
    // "Option".
    for (const QString& text : texts)
      for (const QString& mac : macWords)
        EXPECT_FALSE(text.contains(mac, Qt::CaseInsensitive)) << qPrintable(text);
    EXPECT_EQ(w.keyName, "Alt");
    EXPECT_TRUE(w.addLine.contains("Alt"));
    EXPECT_TRUE(w.hint.startsWith("Hold Alt")) << qPrintable(w.hint);
    EXPECT_TRUE(w.lookAfter.contains(c.place)) << qPrintable(w.lookAfter);
    // Here letter case counts: "Right-click a line" with its capital is not met by "Hold Alt and
    // right-click a line".
    EXPECT_TRUE(w.hint.contains(c.menuOpen)) << qPrintable(w.hint);
    EXPECT_TRUE(w.editHint.contains(c.menuOpen)) << qPrintable(w.editHint);
  }
  // The GNOME dock's access is GNOME's own switch, which Kestrelle turns on.
  EXPECT_EQ(DashToDock::Host::ownWords().accessButton, "Turn On Accessibility");

  // The simulated Dock keeps the Mac's words exactly.
  const HostWords mac;
  EXPECT_EQ(mac.addLine, "Hold \u2325 Option and click a dot between two Dock icons.");
  // The bar is put in only to mark the seam between the halves, so a space that moved from one to
  // the other would fail.
  EXPECT_EQ(mac.lookBefore + "|" + mac.lookAfter,
            "Click | in the menu bar for colors, thickness and height. Right-click a line in the "
            "Dock to style just that one.");
  EXPECT_EQ(mac.hint,
            "Hold \u2325 Option in the Dock to add, move or remove lines. Right-click a line to "
            "change just that one.");
  EXPECT_EQ(mac.sortTooltip,
            "Groups your apps by category and puts a line between groups. The Dock restarts. Undo "
            "is in the menu bar panel.");
  EXPECT_EQ(mac.openSettings, "Open Settings");
  EXPECT_EQ(mac.accessButton, "Open Accessibility Settings\u2026");
}

TEST(DockWords, ThePanelAndTheWelcomeWindowSayWhatTheDockHostGives) {
  TempEnv env;
  for (const bool offersEditLines : {false, true}) {
    DockModel model;
    model.words = DashToDock::Host::ownWords();
    model.offersEditLines = offersEditLines;
    model.setTrusted(false);
    const HostWords& w = model.words;
    PanelView panel(model);
    EXPECT_EQ(panel.hintLabel()->text(), offersEditLines ? w.editHint : w.hint);
    EXPECT_EQ(panel.accessButton()->text(), w.accessButton);

    WelcomeView welcome(model, {});
    EXPECT_EQ(welcome.openSettingsButton()->text(), w.openSettings);
    EXPECT_EQ(welcome.sortButton()->toolTip(), w.sortTooltip);
    EXPECT_EQ(welcome.step(2)->detail()->text(), w.addLine);
    EXPECT_EQ(welcome.step(3)->detail()->text(), w.lookBefore + w.lookAfter);
    // The index is counted in the joined text, so it equals the length of the first half: after
    // "Click " it would be 6.
    EXPECT_EQ(welcome.step(3)->detail()->symbolAt(), w.lookBefore.size());
  }
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A launcher's category from its desktop entry: the entries as applications ship them, and the
// shapes that must not move an app out of "Other" or into the wrong group.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "dock/app_categories.h"
#include "dock/desktop_categories.h"
#include "fifo.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// Checks how a desktop entry leads to one of the groups that the launcher sort uses. The first
// test feeds entry text through the parser and then the mapping, the second checks that the groups
// returned are ones the sort knows, and the third goes through real paths, including some that
// must not be read to the end or waited on. Whatever gives no usable category ends in "Other".
struct Case {
  const char* what;
  QByteArray entry;
  const char* group;
};

// The rest is appended inside the [Desktop Entry] group, so a row's keys belong to that group
// until the row opens another one, as the Desktop Action row does. Rows that need a different
// beginning spell out their whole text instead.
QByteArray entry(const QByteArray& rest) {
  return "[Desktop Entry]\nType=Application\nName=App\nExec=app\n" + rest;
}

}  // namespace

TEST(DesktopCategoriesTest, EntriesMapOntoTheSortsCategories) {
  // Several rows share a broad category and differ in the narrower one, which decides: Network
  // gives Web with WebBrowser, Communication with Email and IT & Remote with RemoteAccess.
  // Position does not decide, as GTK and Network both stand before Email in the mail row.
  const std::vector<Case> cases{
      {"a browser", entry("Categories=Network;WebBrowser;\n"), "Web"},
      {"a mail client after a toolkit name", entry("Categories=GTK;Network;Email;\n"),
       "Communication"},
      {"a chat client", entry("Categories=Network;InstantMessaging;Chat;\n"), "Communication"},
      {"a calendar", entry("Categories=Office;Calendar;\n"), "Productivity"},
      {"a spreadsheet, spaced", entry("Categories = Office ; Spreadsheet ;\n"), "Productivity"},
      {"a finance app: the additional category decides", entry("Categories=Office;Finance;\n"),
       "Finance"},
      {"a remote desktop", entry("Categories=Network;RemoteAccess;\n"), "IT & Remote"},
      {"a player", entry("Categories=AudioVideo;Audio;Player;\n"), "Media"},
      {"a game", entry("Categories=Game;ArcadeGame;\n"), "Media"},
      {"a drawing program", entry("Categories=Graphics;2DGraphics;RasterGraphics;\n"), "Media"},
      {"a map", entry("Categories=Utility;Maps;\n"), "Places"},
      {"a terminal, listed under System", entry("Categories=System;TerminalEmulator;\n"),
       "Developer"},
      {"an IDE", entry("Categories=Development;IDE;\n"), "Developer"},
      {"a file manager", entry("Categories=System;FileManager;\n"), "Utilities"},
      {"settings", entry("Categories=Settings;DesktopSettings;\n"), "Utilities"},
      {"an X- category first", entry("Categories=X-GNOME-Utilities;Utility;\n"), "Utilities"},
      {"X- categories only", entry("Categories=X-WebBrowser;X-Red-Hat-Base;\n"), "Other"},
      {"names are case-sensitive", entry("Categories=network;webbrowser;\n"), "Other"},
      {"unknown names", entry("Categories=Qt;KDE;\n"), "Other"},
      {"no Categories key", entry(""), "Other"},
      {"an empty value", entry("Categories=\n"), "Other"},
      {"a localised key is not the key",
       entry("Categories[de]=Network;WebBrowser;\nCategories=Game;\n"), "Media"},
      {"only a localised key", entry("Categories[fr]=Network;WebBrowser;\n"), "Other"},
      {"a key of another group",
       entry("\n[Desktop Action new-window]\nName=New\nCategories=Network;WebBrowser;\n"), "Other"},
      {"a commented-out key", entry("#Categories=Network;WebBrowser;\n"), "Other"},
      {"Windows line ends", "[Desktop Entry]\r\nName=App\r\nCategories=Office;WordProcessor;\r\n",
       "Productivity"},
      {"the last of a repeated key", entry("Categories=Game;\nCategories=Development;\n"),
       "Developer"},
      {"not UTF-8", entry("Name=\xff\xfe\nCategories=Network;WebBrowser;\n"), "Other"},
      {"a NUL in the text", entry("Categories=Network;WebBrowser;\n") + QByteArray(1, '\0') + "x",
       "Other"},
      {"not a desktop entry at all", "Categories=Network;WebBrowser;\n", "Other"},
  };
  for (const Case& c : cases) {
    // Parsing and mapping are checked as one chain, so a failing row may come from either step;
    // the row's text says which shape was being tried.
    EXPECT_EQ(DesktopCategories::groupFor(DesktopCategories::categoriesIn(c.entry)),
              QString::fromUtf8(c.group))
        << c.what;
  }
}

TEST(DesktopCategoriesTest, EveryGroupIsOneTheSortOrders) {
  // Each name is mapped alone, without a second category that could hide a bad result. What counts
  // here is that the group is in the sort's order, not which group it is. The list is written by
  // hand, so a category added to the mapping is covered only once it is added here too.
  for (const char* name :
       {"WebBrowser",       "Email",   "Finance",    "RemoteAccess", "Player", "Maps",
        "TerminalEmulator", "Monitor", "AudioVideo", "Audio",        "Video",  "Development",
        "Education",        "Game",    "Graphics",   "Network",      "Office", "Science",
        "Settings",         "System",  "Utility"}) {
    EXPECT_TRUE(AppCategories::order().contains(DesktopCategories::groupFor({name}))) << name;
  }
}

TEST(DesktopCategoriesTest, AFileThatIsMissingUnreadableHugeOrAFifoFallsIntoOther) {
  TempEnv env;
  const QString browser = env.root() + "/browser.desktop";
  env.writeRawFile(browser, entry("Categories=Network;WebBrowser;\n"));
  // The control for the cases below: this text in a readable file of ordinary size gives Web, so a
  // later "Other" comes from the file and not from its contents.
  EXPECT_EQ(DesktopCategories::groupOfFile(browser), "Web");
  EXPECT_EQ(DesktopCategories::groupOfFile(env.root() + "/missing.desktop"), "Other");
  EXPECT_EQ(DesktopCategories::groupOfFile(env.root()), "Other") << "a folder";
  const QString huge = env.root() + "/huge.desktop";
  // The padding is 2 << 20 = 2097152 bytes of '#', which reads as one long comment line. The
  // Categories line before it is still valid, so the size alone must turn the result into "Other".
  env.writeRawFile(huge, entry("Categories=Network;WebBrowser;\n") + QByteArray(2 << 20, '#'));
  EXPECT_EQ(DesktopCategories::groupOfFile(huge), "Other");
  // Nobody writes into a FIFO: opening it to read would wait for ever.
  const QString fifo = env.root() + "/fifo.desktop";
  // Stops the test if the FIFO cannot be made: a missing file falls into "Other" as well, and the
  // checks below would then pass without testing a FIFO.
  ASSERT_TRUE(makeFifo(fifo));
  // Starts empty, so finding "Other" in it afterwards shows that the call really ran and returned
  // a group.
  QString group;
  EXPECT_TRUE(returnsWithoutBlocking(fifo, [&] { group = DesktopCategories::groupOfFile(fifo); }));
  EXPECT_EQ(group, "Other");
}

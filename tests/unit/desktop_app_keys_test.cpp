// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/desktop_app_keys.h"

#include <gtest/gtest.h>

namespace kestrelle::DesktopAppKeys {
namespace {

// Checks how the buttons a dock shows are turned into stable keys. An id comes from a desktop
// file's path below its applications folder, a name from the entry's text and the user's locale,
// and the key lookup then joins button titles, favourite ids and entries. The first test covers
// the id and the name, the second the lookup, which takes its entries ready made and so needs no
// files on disk.
TEST(DesktopAppKeys, IdsFollowSubfoldersAndLocalisedNamesWin) {
  EXPECT_EQ(idOf(QStringLiteral("kde/org.a.desktop")), QStringLiteral("kde-org.a.desktop"));
  EXPECT_EQ(idOf(QStringLiteral("org.b.desktop")), QStringLiteral("org.b.desktop"));

  const QByteArray entry =
      "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_AT]=Dateien AT\n"
      "[Desktop Action new]\nName=New Window\n";
  // The encoding and the modifier do not count: de_DE.UTF-8@euro finds no Name[de_DE], so the
  // language alone picks Name[de] and gives Dateien. With no German in the locale, the plain Name
  // is used.
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"de_AT.UTF-8", "Dateien AT"},
               {"de_DE.UTF-8@euro", "Dateien"},
               {"fr_FR", "Files"},
               {"C", "Files"},
               {"", "Files"}};
  for (const Case& c : cases)
    EXPECT_EQ(nameIn(entry, QString::fromLatin1(c.locale)), QString::fromUtf8(c.name)) << c.locale;
  // An action's Name is not the app's; bytes that are not UTF-8 name nothing.
  EXPECT_EQ(nameIn("[Desktop Action x]\nName=Other\n", {}), QString());
  EXPECT_EQ(nameIn("[Desktop Entry]\nName=\xff\xfe\n", {}), QString());
}

TEST(DesktopAppKeys, ButtonsMapToDesktopFilesOrStableTitles) {
  // The order of the entries is part of the input, since it stands for the search path. Swapping
  // the two Terminal rows would change the key expected when no favourite decides.
  const std::vector<Entry> entries = {
      {"org.gnome.TextEditor.desktop",
       "/home/u/.local/share/applications/org.gnome.TextEditor.desktop", "Text Editor"},
      {"kest-blue.desktop", "/usr/share/applications/kest/blue.desktop", "Blue"},
      // Shadowed by the user's copy above: never the key, even under its own name.
      {"org.gnome.TextEditor.desktop", "/usr/share/applications/org.gnome.TextEditor.desktop",
       "Old Editor"},
      // Two apps showing one name: the favourite decides, else the first on the search path.
      {"a-term.desktop", "/usr/share/applications/a-term.desktop", "Terminal"},
      {"b-term.desktop", "/usr/share/applications/b-term.desktop", "Terminal"},
      {"running.desktop", "/usr/share/applications/running.desktop", "Running App"},
  };
  // Keys come back in the order of the buttons, one for each, so a button without an entry still
  // gets one: "Nowhere" becomes "title:Nowhere" and an empty title becomes "title:". The favourite
  // missing.desktop has no entry and changes nothing.
  struct Case {
    const char* what;
    QStringList buttons;
    QStringList favorites;
    QStringList keys;
  } cases[] = {
      {"favourites by id, also in a subfolder",
       {"Text Editor", "Blue"},
       {"org.gnome.TextEditor.desktop", "kest-blue.desktop"},
       {"/home/u/.local/share/applications/org.gnome.TextEditor.desktop",
        "/usr/share/applications/kest/blue.desktop"}},
      {"the favourite among entries of one name",
       {"Terminal"},
       {"b-term.desktop"},
       {"/usr/share/applications/b-term.desktop"}},
      {"a running app by name, the first entry",
       {"Running App", "Terminal"},
       {},
       {"/usr/share/applications/running.desktop", "/usr/share/applications/a-term.desktop"}},
      {"shadowed entries and unknown names get titles",
       {"Old Editor", "Show Applications", "Trash", "", "Nowhere"},
       {"missing.desktop"},
       {"title:Old Editor", "title:Show Applications", "title:Trash", "title:", "title:Nowhere"}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysFor(c.buttons, c.favorites, entries), c.keys) << c.what;
}

}  // namespace
}  // namespace kestrelle::DesktopAppKeys

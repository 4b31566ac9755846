// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "seed.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"

namespace kestrelle::simdock::Seed {
namespace {

// clang-format off
const std::vector<App> kApps = {
    // The default Dock, in order.
    {"/Applications/Safari.app", "com.apple.Safari", "Safari", "public.app-category.productivity", true},
    {"/Applications/Mail.app", "com.apple.mail", "Mail", "public.app-category.productivity", true},
    {"/Applications/Maps.app", "com.apple.Maps", "Maps", "public.app-category.navigation", true},
    {"/Applications/Photos.app", "com.apple.Photos", "Photos", "public.app-category.photography", true},
    {"/Applications/FaceTime.app", "com.apple.FaceTime", "FaceTime", "public.app-category.social-networking", true},
    {"/Applications/Calendar.app", "com.apple.iCal", "Calendar", "public.app-category.productivity", true},
    {"/Applications/Notes.app", "com.apple.Notes", "Notes", "public.app-category.productivity", true},
    {"/Applications/Reminders.app", "com.apple.reminders", "Reminders", "public.app-category.productivity", true},
    {"/Applications/Music.app", "com.apple.Music", "Music", "public.app-category.music", true},
    {"/Applications/App Store.app", "com.apple.AppStore", "App Store", nullptr, true},
    {"/Applications/System Settings.app", "com.apple.systempreferences", "System Settings", "public.app-category.utilities", true},
    {"/Applications/Terminal.app", "com.apple.Terminal", "Terminal", "public.app-category.utilities", true},

    // The Finder and the system's own apps.
    {"/System/Library/CoreServices/Finder.app", "com.apple.finder", "Finder", nullptr, false},
    {"/System/Applications/Messages.app", "com.apple.MobileSMS", "Messages", "public.app-category.social-networking", false},
    {"/System/Applications/Contacts.app", "com.apple.AddressBook", "Contacts", "public.app-category.productivity", false},
    {"/System/Applications/TextEdit.app", "com.apple.TextEdit", "TextEdit", "public.app-category.productivity", false},
    {"/System/Applications/TV.app", "com.apple.TV", "TV", "public.app-category.entertainment", false},
    {"/System/Applications/FindMy.app", "com.apple.findmy", "Find My", "public.app-category.navigation", false},
    {"/System/Applications/Weather.app", "com.apple.weather", "Weather", "public.app-category.weather", false},
    {"/System/Applications/Shortcuts.app", "com.apple.shortcuts", "Shortcuts", "public.app-category.productivity", false},
    {"/System/Applications/Stickies.app", "com.apple.Stickies", "Stickies", nullptr, false},
    {"/System/Applications/Utilities/Activity Monitor.app", "com.apple.ActivityMonitor", "Activity Monitor", "public.app-category.utilities", false},
    {"/System/Applications/Utilities/Disk Utility.app", "com.apple.DiskUtility", "Disk Utility", "public.app-category.utilities", false},
    {"/System/Applications/Utilities/Screen Sharing.app", "com.apple.ScreenSharing", "Screen Sharing", nullptr, false},

    // Web
    {"/Applications/Google Chrome.app", "com.google.Chrome", "Google Chrome", "public.app-category.productivity", false},
    {"/Applications/Firefox.app", "org.mozilla.firefox", "Firefox", "public.app-category.productivity", false},
    // Communication
    {"/Applications/Slack.app", "com.tinyspeck.slackmacgap", "Slack", "public.app-category.business", false},
    {"/Applications/zoom.us.app", "us.zoom.xos", "zoom.us", nullptr, false},
    // Productivity
    {"/Applications/Pages.app", "com.apple.iWork.Pages", "Pages", "public.app-category.productivity", false},
    {"/Applications/Microsoft Word.app", "com.microsoft.Word", "Microsoft Word", "public.app-category.productivity", false},
    {"/Applications/ChatGPT.app", "com.openai.chat", "ChatGPT", "public.app-category.productivity", false},
    // Finance: by identifier, and by declared category alone
    {"/Applications/Quicken.app", "com.quicken.Quicken", "Quicken", "public.app-category.finance", false},
    {"/Applications/MoneyMoney.app", "com.moneymoney-app.retail", "MoneyMoney", "public.app-category.finance", false},
    // IT & Remote: by identifier, by identifier prefix, and by a word in the name
    {"/Applications/Microsoft Remote Desktop.app", "com.microsoft.rdc.macos", "Microsoft Remote Desktop", "public.app-category.business", false},
    {"/Applications/Parallels Desktop.app", "com.parallels.desktop.console", "Parallels Desktop", "public.app-category.utilities", false},
    {"/Applications/UniFi Network.app", "com.ui.network.desktop", "UniFi Network", nullptr, false},
    // Media: by identifier, by a word in the name, a Chrome web app, and a game that only
    // declares its category
    {"/Applications/Spotify.app", "com.spotify.client", "Spotify", "public.app-category.music", false},
    {"/Applications/Plex.app", "tv.plex.desktop", "Plex", nullptr, false},
    {"/Applications/Chrome Apps/YouTube.app", "com.google.Chrome.app.agimnkijcaahngcdmfeangaknmldooml", "YouTube", nullptr, false},
    {"/Applications/Nebula Racer.app", "io.nebulagames.racer", "Nebula Racer", "public.app-category.games", false},
    // Utilities
    {"/Applications/1Password.app", "com.1password.1password", "1Password", "public.app-category.productivity", false},
    // Developer, one with spaces in its path
    {"/Applications/Xcode.app", "com.apple.dt.Xcode", "Xcode", "public.app-category.developer-tools", false},
    {"/Applications/Visual Studio Code.app", "com.microsoft.VSCode", "Visual Studio Code", "public.app-category.developer-tools", false},
    {"/Applications/iTerm.app", "com.googlecode.iterm2", "iTerm", "public.app-category.developer-tools", false},
    // Other: a Safari web app that matches nothing, an undeclared category, and a bundle without
    // an Info.plist
    {"/Applications/Docs.app", "com.apple.Safari.WebApp.5C2A8F31-7C1B-4E0A-9D0B-6A4B1F2E3D4C", "Docs", nullptr, false},
    {"/Applications/Flashcards.app", "net.flashcards.desktop", "Flashcards", "public.app-category.education", false},
    {"/Applications/Legacy Tool.app", nullptr, "Legacy Tool", nullptr, false},
};
// clang-format on

QString fileUrl(const QString& macPath) {
  return QUrl::fromLocalFile(macPath).toString(QUrl::FullyEncoded) + '/';
}

QString downloadsPath() {
  QString user;
  // getpwuid() returns null when the user has no entry, which happens in containers, so both the
  // entry and its name are checked.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
    user = QString::fromLocal8Bit(pw->pw_name);
  // The name becomes one component of the path. An empty name would leave that component out and a
  // slash would split it in two, so both fall back to "user".
  if (user.isEmpty() || user.contains('/')) user = QStringLiteral("user");
  return QStringLiteral("/Users/%1/Downloads").arg(user);
}

QVariantMap fileData(const QString& macPath) {
  // The cast fixes the variant's type as a 64-bit integer; the numbers in the tiles below are
  // written the same way.
  return {{"_CFURLString", fileUrl(macPath)}, {"_CFURLStringType", qlonglong(15)}};
}

qlonglong guid(int index) {
  // Computed from the index and not drawn at random, so each seeding gives the same values: index
  // 0 yields 1517305600 and index 1 yields 1517313519. The index is widened before the
  // multiplication, which therefore runs in 64 bits.
  return qlonglong(1517305600) + qlonglong(index) * 7919;
}

bool domainFileIsDamaged(const QString& path) {
  // A missing file is not damage but the normal first run, which seedDockDomain() has to be able
  // to fill.
  if (!QFileInfo::exists(path)) return false;
  const std::optional<QVariant> root = plist::readFile(path);
  // A file that parses but holds something other than a dictionary at its root counts as damaged
  // too, since no key could be looked up in it.
  return !root || root->typeId() != QMetaType::QVariantMap;
}

}  // namespace

const std::vector<App>& apps() {
  // Hands out the table itself, not a copy. It is constant and lives as long as the program, so
  // callers may keep the reference.
  return kApps;
}

// Builds one tile per app marked for the default Dock, in table order; moving a row in the table
// therefore moves its tile in a newly seeded Dock.
QVariantList defaultPersistentApps() {
  QVariantList tiles;
  int index = 0;
  for (const App& app : kApps) {
    // Skipped rows do not advance the index, so the identifiers of the tiles stay consecutive
    // wherever the marked rows stand.
    if (!app.inDefaultDock) continue;
    // The bundle identifier is read without a null check. The marked rows all have one; a row
    // without one, such as Legacy Tool, is not marked.
    const QVariantMap tileData{{"bundle-identifier", QString::fromUtf8(app.bundleId)},
                               {"dock-extra", false},
                               {"file-data", fileData(QString::fromUtf8(app.macPath))},
                               {"file-label", QString::fromUtf8(app.name)},
                               {"file-mod-date", qlonglong(0)},
                               {"file-type", qlonglong(41)},
                               {"is-beta", false},
                               {"parent-mod-date", qlonglong(0)}};
    tiles.append(
        QVariantMap{{"GUID", guid(index++)}, {"tile-data", tileData}, {"tile-type", "file-tile"}});
  }
  return tiles;
}

QVariantList defaultPersistentOthers() {
  const QVariantMap tileData{{"arrangement", qlonglong(2)},
                             {"displayas", qlonglong(0)},
                             {"file-data", fileData(downloadsPath())},
                             {"file-label", "Downloads"},
                             {"file-type", qlonglong(2)},
                             {"preferreditemsize", qlonglong(-1)},
                             {"showas", qlonglong(1)}};
  return {
      QVariantMap{{"GUID", guid(100)}, {"tile-data", tileData}, {"tile-type", "directory-tile"}}};
}

// Fills in missing keys and leaves present ones as they are. It returns true only if it set
// something; false means either that nothing was missing or that the file is damaged.
bool seedDockDomain() {
  PrefsDomain& dock = Preferences::domain(QString::fromLatin1(kDockDomain));
  dock.synchronize();
  // A damaged file would look like one with every key missing. Stopping here keeps the defaults
  // from being set over whatever it still holds.
  if (domainFileIsDamaged(dock.path())) return false;
  bool wrote = false;
  // Asks whether the key exists, not whether it has content: a Dock that was emptied on purpose
  // has a valid empty list and stays empty.
  if (!dock.objectForKey("persistent-apps").isValid()) {
    dock.setObject("persistent-apps", defaultPersistentApps());
    // Folders are seeded only along with the apps. A domain that has its apps but no folder list
    // is taken as it is and gets no Downloads folder.
    if (!dock.objectForKey("persistent-others").isValid())
      dock.setObject("persistent-others", defaultPersistentOthers());
    wrote = true;
  }
  if (!dock.objectForKey("tilesize").isValid()) {
    // The same value as Metrics::kDefaultTileSize, stored as an integer.
    dock.setObject("tilesize", qlonglong(48));
    wrote = true;
  }
  if (!dock.objectForKey("orientation").isValid()) {
    // Given in the form the preference domain uses, a lowercase word, and not as the Orientation
    // value.
    dock.setObject("orientation", "bottom");
    wrote = true;
  }
  return wrote;
}

// Creates a bundle directory for each app in the table, whether or not it is in the default Dock,
// and then the Downloads directory.
void seedSimRoot() {
  for (const App& app : kApps) {
    const QString bundle = Paths::simPath(QString::fromUtf8(app.macPath));
    // An existing bundle is left entirely alone, so one that was edited or replaced keeps its
    // contents and running this again adds only what is missing. An empty path means there is no
    // place to put the bundle.
    if (bundle.isEmpty() || QFileInfo::exists(bundle)) continue;
    if (!app.bundleId) {
      // Makes the directories but no Info.plist, which gives the table's case of a bundle that
      // cannot tell its identifier. mkpath() creates the missing parents as well.
      QDir().mkpath(bundle + "/Contents/MacOS");
      continue;
    }
    QVariantMap info{{"CFBundleIdentifier", QString::fromUtf8(app.bundleId)},
                     {"CFBundleName", QString::fromUtf8(app.name)},
                     {"CFBundlePackageType", "APPL"},
                     {"CFBundleShortVersionString", "1.0"}};
    // The key is left out for a null category. Converting the null pointer would give an empty
    // string, and the app would then declare an empty category instead of none.
    if (app.categoryTag)
      info.insert("LSApplicationCategoryType", QString::fromUtf8(app.categoryTag));
    // The property list is written only once its directory exists. A failure concerns this one
    // app, and the loop goes on with the next.
    if (QDir().mkpath(bundle + "/Contents"))
      plist::writeFileAtomically(bundle + "/Contents/Info.plist", info);
  }
  const QString downloads = Paths::simPath(downloadsPath());
  // Created empty and only if absent, so that the folder tile of the default Dock has a directory
  // to point to.
  if (!downloads.isEmpty() && !QFileInfo::exists(downloads)) QDir().mkpath(downloads);
}

}  // namespace kestrelle::simdock::Seed

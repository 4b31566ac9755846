// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/app_categories.h"

#include <algorithm>
#include <initializer_list>

#include "dock/dock_prefs.h"
#include "settings/paths.h"
#include "settings/plist.h"

namespace kestrelle::AppCategories {
namespace {

// Places a kept app in a category by asking fixed tables in turn and stopping at the first hit.
// groupOf unpacks a Dock tile into an identifier, a name and a path, filling gaps from the bundle
// itself, and hands them to group, which does the lookups. The tables are built on first use, then
// shared by reference and not changed again. Their category strings must be spelled as in order(),
// because the sort finds a group's place by looking its name up there.
struct Group {
  const char* category;
  // The list does not own its elements, so a Group must not outlive the braced expression that
  // made it; build() copies everything into the map before it returns.
  std::initializer_list<const char*> members;
};

// Turns lists written per category into a map from member to category. The prefix goes in front of
// each member: "games" with tagPrefix becomes the key "public.app-category.games". Insert
// replaces, so a member listed under two categories would end up in the later one.
QHash<QString, QString> build(std::initializer_list<Group> groups, const char* prefix) {
  QHash<QString, QString> map;
  for (const Group& g : groups) {
    for (const char* m : g.members)
      map.insert(QLatin1String(prefix) + QLatin1String(m), QString::fromUtf8(g.category));
  }
  return map;
}

// The type is tested first because toString() would also turn a number into text. A missing key
// gives an invalid variant and so counts as absent too, while an empty string counts as present.
std::optional<QString> stringIn(const QVariantMap& map, const char* key) {
  const QVariant v = map.value(QString::fromLatin1(key));
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

}  // namespace

// The index in this list is the sort position. A category missing here gets
// unknownCategoryPosition in planSort and lands behind "Other", so a new category in any table
// needs an entry here as well.
const QStringList& order() {
  static const QStringList names{"Web",         "Communication", "Productivity", "Finance",
                                 "IT & Remote", "Media",         "Places",       "Utilities",
                                 "Developer",   "Other"};
  return names;
}

const QHash<QString, QString>& byBundle() {
  static const QHash<QString, QString> map = build(
      {
          {"Web",
           {"com.apple.Safari", "com.microsoft.edgemac", "com.google.Chrome", "org.mozilla.firefox",
            "company.thebrowser.Browser", "com.brave.Browser", "com.operasoftware.Opera",
            "com.vivaldi.Vivaldi", "com.kagi.kagimacOS"}},
          {"Communication",
           {"com.apple.mail", "com.microsoft.Outlook", "com.apple.MobileSMS", "com.apple.FaceTime",
            "com.apple.mobilephone", "com.apple.AddressBook", "com.microsoft.teams2",
            "com.microsoft.teams", "com.tinyspeck.slackmacgap", "us.zoom.xos", "com.hnc.Discord",
            "net.whatsapp.WhatsApp", "ru.keepcoder.Telegram", "org.whispersystems.signal-desktop"}},
          {"Productivity",
           {"com.apple.iCal", "com.apple.reminders", "com.apple.Notes", "com.microsoft.Excel",
            "com.microsoft.Word", "com.microsoft.Powerpoint", "com.microsoft.onenote.mac",
            "com.apple.iWork.Pages", "com.apple.iWork.Numbers", "com.apple.iWork.Keynote",
            "com.apple.freeform", "com.microsoft.m365copilot", "com.anthropic.claudefordesktop",
            "com.openai.chat", "com.coteditor.CotEditor", "com.barebones.bbedit",
            "com.apple.TextEdit"}},
          {"Finance",
           {"com.electron.quickbooks-online", "com.intuit.QuickBooks", "com.quicken.Quicken"}},
          {"IT & Remote",
           {"com.microsoft.rdc.macos", "com.p5sys.jump.mac.viewer", "com.p5sys.jump.mac.viewer.web",
            "com.apple.RemoteDesktop", "com.devolutions.remotedesktopmanager",
            "com.apple.ScreenContinuity", "com.apple.ScreenSharing", "com.utmapp.UTM",
            "com.vmware.fusion", "com.teamviewer.TeamViewer", "com.philandro.anydesk"}},
          {"Media",
           {"com.apple.Photos", "com.apple.Music", "com.apple.TV", "com.apple.podcasts",
            "com.spotify.client", "org.videolan.vlc", "com.apple.Preview", "com.apple.PhotoBooth"}},
          {"Places", {"com.apple.Maps", "com.apple.findmy", "com.apple.weather"}},
          {"Utilities",
           {"com.apple.systempreferences", "com.apple.ActivityMonitor", "com.apple.DiskUtility",
            "com.apple.apps.launcher", "com.1password.1password", "com.apple.AppStore",
            "com.apple.shortcuts", "com.apple.Passwords"}},
          {"Developer",
           {"com.apple.dt.Xcode", "com.microsoft.VSCode", "com.apple.Terminal",
            "com.googlecode.iterm2", "com.github.GitHubClient", "com.docker.docker"}},
      },
      "");
  return map;
}

// The closing dot keeps a match to whole identifier parts: "com.plex." takes "com.plex.x" but not
// "com.plexus.x". No entry is a prefix of another, so their order does not matter as they stand.
const Pairs& byBundlePrefix() {
  static const Pairs pairs{{"com.parallels.", "IT & Remote"},
                           {"com.ubnt.", "IT & Remote"},
                           {"com.plex.", "Media"},
                           {"com.apple.shortcuts.droplet.", "Utilities"}};
  return pairs;
}

// Entries must be lower case, since the name is lower-cased before the search. The first hit
// decides: a name holding both "youtube" and "copilot" goes to Media.
const Pairs& byName() {
  static const Pairs pairs{
      {"youtube", "Media"},   {"plex", "Media"},           {"spotify", "Media"},
      {"netflix", "Media"},   {"unifi", "IT & Remote"},    {"quickbooks", "Finance"},
      {"quicken", "Finance"}, {"copilot", "Productivity"}, {"chatgpt", "Productivity"}};
  return pairs;
}

// The keys carry tagPrefix, so the string from Info.plist is looked up as it is. The match is
// exact, and a type not listed here leaves the app in "Other".
const QHash<QString, QString>& byTag() {
  static const QHash<QString, QString> map = build(
      {
          {"Productivity", {"productivity", "business"}},
          {"Finance", {"finance"}},
          {"Developer", {"developer-tools"}},
          {"Utilities", {"utilities"}},
          {"Communication", {"social-networking"}},
          {"Media", {"photography", "video", "music", "entertainment", "graphics-design", "games"}},
          {"Places", {"travel", "navigation", "weather"}},
      },
      tagPrefix);
  return map;
}

// The final dot separates a web app from its browser: "com.google.Chrome" does not start with
// "com.google.Chrome.app." and still gets the exact lookup.
const QStringList& webAppPrefixes() {
  static const QStringList prefixes{"com.microsoft.edgemac.app.", "com.apple.Safari.WebApp.",
                                    "com.google.Chrome.app."};
  return prefixes;
}

std::optional<QVariantMap> infoPlist(const QString& bundlePath) {
  const QString bundle = Paths::simPath(bundlePath);
  // Without this stop an empty path would make the read go to "/Contents/Info.plist" at the file
  // system's root.
  if (bundle.isEmpty()) return std::nullopt;
  const std::optional<QVariant> info = plist::readFile(bundle + "/Contents/Info.plist");
  // The root of a property list may also be an array or a single value; toMap() would turn that
  // into an empty dictionary, which looks like a bundle that declares nothing.
  if (!info || info->typeId() != QMetaType::QVariantMap) return std::nullopt;
  return info->toMap();
}

std::optional<QString> bundleIdentifier(const QString& bundlePath) {
  const std::optional<QVariantMap> info = infoPlist(bundlePath);
  if (!info) return std::nullopt;
  return stringIn(*info, bundleIdentifierKey);
}

// The bundle is read last, so an app that one of the tables places costs no file access here.
QString group(const std::optional<QString>& bundleId, const QString& name,
              const std::optional<QString>& path) {
  // An absent identifier becomes an empty string, which equals no key and starts with none of the
  // prefixes, so such an app is placed by its name or its bundle.
  const QString id = bundleId.value_or(QString());

  const bool webApp = std::any_of(webAppPrefixes().cbegin(), webAppPrefixes().cend(),
                                  [&](const QString& p) { return id.startsWith(p); });
  // A web app misses only the exact table. With the identifier "com.google.Chrome.app.x" and the
  // name "YouTube" it passes the prefixes and becomes Media by its name.
  if (!webApp) {
    const auto it = byBundle().constFind(id);
    if (it != byBundle().cend()) return *it;
  }

  for (const auto& [prefix, category] : byBundlePrefix()) {
    if (id.startsWith(prefix)) return category;
  }

  const QString lower = name.toLower();
  for (const auto& [word, category] : byName()) {
    if (lower.contains(word)) return category;
  }

  if (path) {
    if (const std::optional<QVariantMap> info = infoPlist(*path)) {
      if (const std::optional<QString> tag = stringIn(*info, categoryTypeKey)) {
        const auto it = byTag().constFind(*tag);
        if (it != byTag().cend()) return *it;
      }
    }
  }
  // Reached without a path too, and when the bundle cannot be read or declares no listed type.
  return QString::fromLatin1(other);
}

QString groupOf(const QVariantMap& tile) {
  const QVariant dataValue = tile.value(QString::fromLatin1(DockPrefs::tileDataKey));
  // Tile data of another type counts as empty, so the identifier and the name must then both come
  // from the path.
  const QVariantMap data =
      dataValue.typeId() == QMetaType::QVariantMap ? dataValue.toMap() : QVariantMap{};
  const std::optional<QString> path = DockPrefs::keyOf(tile);

  std::optional<QString> id = stringIn(data, DockPrefs::bundleIdentifierKey);
  // The identifier in the tile wins; the bundle is opened only when the tile has none.
  if (!id && path) id = bundleIdentifier(*path);

  QString name;
  if (const std::optional<QString> label = stringIn(data, DockPrefs::fileLabelKey)) {
    name = *label;
  } else if (path) {
    // The last path part keeps its extension: "/Applications/Plex.app" gives "Plex.app", which
    // still contains the word "plex".
    name = path->section('/', -1);
  }
  return group(id, name, path);
}

}  // namespace kestrelle::AppCategories

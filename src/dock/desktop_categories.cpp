// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/desktop_categories.h"

#include <QHash>
#include <QStringDecoder>
#include <initializer_list>
#include <optional>

#include "dock/app_categories.h"
#include "settings/regular_file.h"

namespace kestrelle::DesktopCategories {
namespace {

// Places an app by the Categories list in its desktop entry. groupOfFile reads the file,
// categoriesIn extracts the list and groupFor maps it to a group through two fixed tables, the
// specific names before the broad ones. The groups are spelled as in AppCategories::order(), which
// the sort goes by. An entry that cannot be read or names no known category ends in "Other".
constexpr qint64 kMaxEntryBytes = 1 << 20;

struct Mapping {
  const char* category;
  const char* group;
};

// Additional categories that place an app on their own, whatever main category comes with them.
const QHash<QString, QString>& additional() {
  // The lambda runs once, on the first call; later calls share the finished map.
  static const QHash<QString, QString> map = [] {
    QHash<QString, QString> m;
    for (const Mapping& e : std::initializer_list<Mapping>{
             {"WebBrowser", "Web"},
             {"Email", "Communication"},
             {"Chat", "Communication"},
             {"InstantMessaging", "Communication"},
             {"IRCClient", "Communication"},
             {"Telephony", "Communication"},
             {"VideoConference", "Communication"},
             {"ContactManagement", "Communication"},
             {"Feed", "Communication"},
             {"News", "Communication"},
             {"Calendar", "Productivity"},
             {"ProjectManagement", "Productivity"},
             {"WordProcessor", "Productivity"},
             {"Spreadsheet", "Productivity"},
             {"Presentation", "Productivity"},
             {"TextEditor", "Productivity"},
             {"Dictionary", "Productivity"},
             {"Finance", "Finance"},
             {"RemoteAccess", "IT & Remote"},
             {"Emulator", "IT & Remote"},
             {"Player", "Media"},
             {"Recorder", "Media"},
             {"Music", "Media"},
             {"TV", "Media"},
             {"Photography", "Media"},
             {"Maps", "Places"},
             {"Geography", "Places"},
             {"TerminalEmulator", "Developer"},
             {"IDE", "Developer"},
             {"Debugger", "Developer"},
             {"RevisionControl", "Developer"},
             {"GUIDesigner", "Developer"},
             {"Profiling", "Developer"},
             {"Building", "Developer"},
             {"FileManager", "Utilities"},
             {"Monitor", "Utilities"},
             {"Security", "Utilities"},
             {"Archiving", "Utilities"},
             {"Compression", "Utilities"},
             {"Calculator", "Utilities"},
             {"Accessibility", "Utilities"},
             {"PackageManager", "Utilities"},
         })
      m.insert(QString::fromLatin1(e.category), QString::fromUtf8(e.group));
    return m;
  }();
  return map;
}

// The registered main categories.
const QHash<QString, QString>& main() {
  // This main() is an ordinary function inside an unnamed namespace, not the program's entry
  // point.
  static const QHash<QString, QString> map = [] {
    QHash<QString, QString> m;
    for (const Mapping& e : std::initializer_list<Mapping>{
             {"AudioVideo", "Media"},
             {"Audio", "Media"},
             {"Video", "Media"},
             {"Graphics", "Media"},
             {"Game", "Media"},
             {"Network", "Web"},
             {"Office", "Productivity"},
             {"Education", "Productivity"},
             {"Science", "Productivity"},
             {"Development", "Developer"},
             {"Settings", "Utilities"},
             {"System", "Utilities"},
             {"Utility", "Utilities"},
         })
      m.insert(QString::fromLatin1(e.category), QString::fromUtf8(e.group));
    return m;
  }();
  return map;
}

// A group header: "[Name]" with nothing after it but blanks.
std::optional<QString> groupHeader(QStringView line) {
  if (!line.startsWith(u'[')) return std::nullopt;
  const qsizetype end = line.indexOf(u']');
  // The missing bracket is tested first, because sliced() needs a valid position. A line such as
  // "[a] b" is no header, so the current group stays in force.
  if (end < 0 || !line.sliced(end + 1).trimmed().isEmpty()) return std::nullopt;
  // For "[Desktop Entry]" the bracket is at index 14, so 13 characters are taken from index 1.
  // "[]" gives an empty name, which is still a header and ends the group before it.
  return line.sliced(1, end - 1).toString();
}

}  // namespace

QStringList categoriesIn(const QByteArray& desktopEntry) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(desktopEntry);
  // One bad byte sequence or a NUL character rejects the whole entry, rather than leaving a list
  // cut from damaged text.
  if (utf8.hasError() || text.contains(QChar(0))) return {};
  bool inEntry = false;
  QStringList found;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (const std::optional<QString> group = groupHeader(line)) {
      // Each header sets this anew, so a Categories line in an action's group is passed over.
      inEntry = *group == QLatin1String("Desktop Entry");
      continue;
    }
    if (!inEntry) continue;
    const qsizetype eq = line.indexOf(u'=');
    // The whole key is compared, so "Categories[de]" does not count, while blanks around the
    // equals sign do no harm.
    if (eq < 0 || line.first(eq).trimmed() != QLatin1String("Categories")) continue;
    found.clear();  // a repeated key: the last one counts, as in GLib's key files
    for (QStringView part : line.sliced(eq + 1).split(u';')) {
      part = part.trimmed();
      // The list usually ends in a semicolon, which leaves an empty last part: "Office;Calendar;"
      // yields two names, not three.
      if (!part.isEmpty()) found.append(part.toString());
    }
  }
  return found;
}

// Two full passes, so that a specific name wins wherever it stands: "Network;Email" gives
// Communication, where a single pass over both tables would stop at Network and give Web. Within a
// pass the entry's own order decides: "Calendar;Email" gives Productivity, "Email;Calendar"
// Communication. An empty list falls through both loops.
QString groupFor(const QStringList& categories) {
  for (const QString& c : categories) {
    if (const auto it = additional().constFind(c); it != additional().cend()) return *it;
  }
  for (const QString& c : categories) {
    if (const auto it = main().constFind(c); it != main().cend()) return *it;
  }
  return QString::fromLatin1(AppCategories::other);
}

QString groupOfFile(const QString& path, RegularFile::Problem* problem) {
  // Through the one regular-file read: a FIFO in an entry's place would block a plain open().
  const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxEntryBytes, 0, problem);
  // The result is the same "Other" as for an app without known categories, so a caller cannot tell
  // a failed read from the return value; `problem` is handed to the read for that.
  if (!bytes) return QString::fromLatin1(AppCategories::other);
  return groupFor(categoriesIn(*bytes));
}

}  // namespace kestrelle::DesktopCategories

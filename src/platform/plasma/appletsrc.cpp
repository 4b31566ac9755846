// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/appletsrc.h"

#include <QUrl>
#include <algorithm>
#include <map>

#include "dock/desktop_id.h"

namespace kestrelle::Plasma {
namespace {

// Turns the text of Plasma's panel configuration into a sorted list of task managers, and a single
// stored launcher into the path of its desktop file. The text is read in two passes: the first
// gathers the keys of the groups under Containments, values unescaped; the second picks the
// applets whose plugin is listed here and looks up their panel and their launcher settings by
// group path. Two passes let those groups stand in any order in the file. Launchers stay as stored
// until a caller hands them to launcherFile(), and no state is kept between calls.
const QStringList kTaskPlugins = {QStringLiteral("org.kde.plasma.icontasks"),
                                  QStringLiteral("org.kde.plasma.taskmanager")};

// A group's name as its bracketed parts: "[A][1][B]" is {"A", "1", "B"}. KConfig escapes a ']'
// inside a part; no part Plasma writes for its panels holds one, so such a group is not one of
// theirs and comes back empty.
QStringList partsOf(const QByteArray& header) {
  QStringList parts;
  qsizetype at = 0;
  while (at < header.size()) {
    if (header[at] != '[') return {};
    const qsizetype close = header.indexOf(']', at + 1);
    if (close < 0) return {};
    const QByteArray part = header.mid(at + 1, close - at - 1);
    if (part.contains('\\') || part.contains('[')) return {};
    parts << QString::fromUtf8(part);
    at = close + 1;
  }
  return parts;
}

// Absent for empty text, trailing letters, overflow and negative numbers, so each caller picks its
// own fallback.
std::optional<int> number(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

// Text that is no number becomes 0, which falls to None like any other location not listed.
Edge edgeOf(const QString& location) {
  switch (number(location).value_or(0)) {
    case 3:
      return Edge::Top;
    case 4:
      return Edge::Bottom;
    case 5:
      return Edge::Left;
    case 6:
      return Edge::Right;
    default:
      return Edge::None;
  }
}

using Group = std::map<QString, QString>;

}  // namespace

// None counts as horizontal.
bool horizontal(Edge edge) {
  return edge != Edge::Left && edge != Edge::Right;
}

// Works on bytes and decodes UTF-8 only at the end, so \xc3\xa9 joins into one é. Each escape is
// consumed once, left to right: two backslashes and an n give a backslash and an n, not a newline.
QString unescaped(const QByteArray& value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A lone backslash at the very end has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        // i stands on the x here, so the digits are the next two bytes; fewer than two, or no hex
        // number, leaves \x as plain text.
        const QByteArray hex = value.mid(i + 1, 2);
        bool ok = hex.size() == 2;
        const int byte = ok ? hex.toInt(&ok, 16) : 0;
        if (ok) {
          out += char(byte);
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      }
      // A list's escaped comma stays escaped for listOf().
      default:
        out += '\\';
        out += next;
    }
  }
  return QString::fromUtf8(out);
}

// "a\,b,c" gives "a,b" and "c". An empty value gives no entries, but "a," gives "a" and an empty
// one.
QStringList listOf(const QString& value) {
  QStringList out;
  if (value.isEmpty()) return out;
  QString current;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\' && i + 1 < value.size() && value[i + 1] == u',') {
      current += u',';
      ++i;
    } else if (c == u',') {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  out << current;
  return out;
}

std::vector<TaskManager> taskManagers(const QByteArray& appletsrc) {
  if (appletsrc.size() > kMaxAppletsrcBytes) return {};
  // The groups of interest by their parts; a group named twice is one group, later keys winning,
  // as KConfig reads it.
  std::map<QStringList, Group> groups;
  // Points into the map, whose nodes stay put as groups are added. Null while the lines belong to
  // no group of interest, so their keys are not filed under the group before.
  Group* current = nullptr;
  for (QByteArray line : appletsrc.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      const QStringList parts = partsOf(line);
      current = parts.isEmpty() || parts.front() != QLatin1String("Containments") ? nullptr
                                                                                  : &groups[parts];
      continue;
    }
    // The first = splits the line, so a value may hold more of them. The value is trimmed before
    // it is unescaped, which keeps a leading \s as a space.
    const qsizetype eq = line.indexOf('=');
    if (!current || eq <= 0) continue;
    QByteArray key = line.left(eq).trimmed();
    // Localised or flagged keys (key[de], key[$e]) are not the ones read here.
    if (key.contains('[')) continue;
    (*current)[QString::fromUtf8(key)] = unescaped(line.mid(eq + 1).trimmed());
  }

  std::vector<TaskManager> found;
  for (const auto& [parts, keys] : groups) {
    // [Containments][C][Applets][A]
    if (parts.size() != 4 || parts[2] != QLatin1String("Applets")) continue;
    const auto plugin = keys.find(QStringLiteral("plugin"));
    if (plugin == keys.end() || !kTaskPlugins.contains(plugin->second)) continue;
    const std::optional<int> containment = number(parts[1]);
    const std::optional<int> applet = number(parts[3]);
    if (!containment || !applet) continue;
    TaskManager task{.containment = *containment, .applet = *applet};
    // Without a panel group the applet is still reported, with no edge and screen -1.
    if (const auto panel = groups.find({parts[0], parts[1]}); panel != groups.end()) {
      const Group& g = panel->second;
      if (const auto at = g.find(QStringLiteral("location")); at != g.end())
        task.edge = edgeOf(at->second);
      if (const auto at = g.find(QStringLiteral("lastScreen")); at != g.end())
        task.screen = number(at->second).value_or(-1);
    }
    const QStringList general = {parts[0],
                                 parts[1],
                                 parts[2],
                                 parts[3],
                                 QStringLiteral("Configuration"),
                                 QStringLiteral("General")};
    if (const auto config = groups.find(general); config != groups.end()) {
      if (const auto at = config->second.find(QStringLiteral("launchers"));
          at != config->second.end()) {
        for (const QString& launcher : listOf(at->second))
          if (!launcher.trimmed().isEmpty()) task.launchers << launcher.trimmed();
      }
    }
    found.push_back(task);
  }
  // The map orders its parts as text, with "10" before "9"; comparing the numbers puts containment
  // 9 first.
  std::sort(found.begin(), found.end(), [](const TaskManager& a, const TaskManager& b) {
    return std::pair(a.containment, a.applet) < std::pair(b.containment, b.applet);
  });
  return found;
}

std::optional<QString> launcherFile(const QString& launcher, const QStringList& applicationDirs) {
  if (launcher.startsWith(QLatin1String("applications:")))
    return DesktopId::resolve(launcher.mid(13), applicationDirs);
  // A bare path has no file scheme and is refused here. toLocalFile() also undoes percent
  // encoding, so %20 becomes a space; whether the file exists is not checked.
  const QUrl url(launcher, QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  if (!path.startsWith(u'/') || !path.endsWith(QLatin1String(".desktop"))) return std::nullopt;
  return path;
}

}  // namespace kestrelle::Plasma

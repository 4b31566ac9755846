#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Opening at login, as a login-item service would offer it: on this desktop an XDG autostart
// entry, <config home>/autostart/kestrelle.desktop. The entry we write carries kOwnMark; an entry
// without it (or a link in its place) is the user's, and the switch never writes or removes it.
namespace kestrelle::LoginItem {

inline constexpr char kOwnMark[] = "X-Kestrelle-Managed";

QString entryPath();

// What the desktop-entry rules make of an entry's text.
struct EntryInfo {
  bool hidden = false;  // Hidden=true, or the autostart switch of GNOME off
  bool ours = false;    // carries kOwnMark=true
};
EntryInfo parseEntry(const QByteArray& text);

// True when an entry is there and the desktop would start it at login.
bool isEnabled();

// Each answers the error's own text when the switch failed, nothing when it worked. An entry
// that is not ours fails both, and its text says that it was left alone.
// `arguments` follow the executable on the entry's command line (an explicit --dock NAME).
std::optional<QString> enable(const QString& executable, const QStringList& arguments = {});
std::optional<QString> disable();

// The entry's text for an executable and its arguments; each is quoted as a desktop entry's Exec
// key needs, so no space, quote or percent sign in one can become another argument or a field
// code.
QString entryText(const QString& executable, const QStringList& arguments = {});
QString quoteExec(const QString& path);

}  // namespace kestrelle::LoginItem

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Opening at login, as a login-item service would offer it: on this desktop an XDG autostart
// entry named by the desktop id, <config home>/autostart/org.kestrelle.Kestrelle.desktop. The
// entry we write carries kOwnMark; an entry without it (or a link in its place) is the user's, and
// the switch never writes or removes it. Earlier versions wrote kestrelle.desktop: an entry there
// counts as well, and one of ours is moved to the new name.
namespace kestrelle::LoginItem {

inline constexpr char kOwnMark[] = "X-Kestrelle-Managed";

QString entryPath();
QString oldEntryPath();

// An entry of ours under the old name takes the new one, bytes unchanged; where the new name
// holds an entry already, ours under the old name goes. The user's entries stay as they are.
void adoptOldEntry();

// What the desktop-entry rules make of an entry's text.
struct EntryInfo {
  bool hidden = false;  // Hidden=true, or the autostart switch of GNOME off
  bool ours = false;    // carries kOwnMark=true
};
EntryInfo parseEntry(const QByteArray& text);

// True when an entry under either name is there and the desktop would start it at login.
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

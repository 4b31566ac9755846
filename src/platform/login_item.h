#pragma once

#include <QString>
#include <optional>

// Opening at login, as a login-item service would offer it: on this desktop an XDG autostart
// entry, <config home>/autostart/kestrelle.desktop.
namespace kestrelle::LoginItem {

QString entryPath();

// True when the entry is there and would start the program at login.
bool isEnabled();

// Each answers the error's own text when the switch failed, nothing when it worked.
std::optional<QString> enable(const QString& executable);
std::optional<QString> disable();

// The entry's text for an executable; the path is quoted as a desktop entry's Exec key needs, so
// no space, quote or percent sign in it can become another argument or a field code.
QString entryText(const QString& executable);
QString quoteExec(const QString& path);

}  // namespace kestrelle::LoginItem

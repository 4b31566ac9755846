// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

// Where the simulated Mac keeps its files. Every folder follows the XDG variables at the moment
// of the call, so tests can point a fresh temporary folder at each of them.
namespace kestrelle {

// The bundle identifier of the running program; its own preference domain has the same name.
inline constexpr char kBundleIdentifier[] = "org.kestrelle.Kestrelle";
// The Dock's preference domain.
inline constexpr char kDockDomain[] = "com.apple.dock";
// The simulated privacy record: which bundle identifiers may use accessibility.
inline constexpr char kPrivacyDomain[] = "org.kestrelle.sim.privacy";
inline constexpr char kPrivacyAccessibilityKey[] = "accessibility";

namespace Paths {

QString configHome();             // $XDG_CONFIG_HOME or ~/.config
QString dataHome();               // $XDG_DATA_HOME or ~/.local/share
QString preferencesDir();         // <configHome>/kestrelle/Preferences
QString applicationSupportDir();  // the user's Application Support folder: <dataHome>
QString dataDir();                // Kestrelle's one data folder: <dataHome>/Kestrelle
QString simRoot();                // $KESTRELLE_SIM_ROOT or <dataDir>/sim-root
QString runtimeDir();             // $XDG_RUNTIME_DIR or a private /tmp/kestrelle-<uid>
QString dockSocketPath();         // <runtimeDir>/kestrelle-dock.socket
QString dockPidPath();            // <runtimeDir>/kestrelle-dock.pid
QString autostartDir();           // <configHome>/autostart

// Earlier versions kept the simulated root in <dataHome>/kestrelle, a second folder beside
// <dataHome>/Kestrelle that differed only in case. Moves it into the one data folder, once, when
// the new place is free and no KESTRELLE_SIM_ROOT says otherwise; an old root that cannot move
// stays whole where it was.
void adoptOldSimRoot();

// A Mac path such as /Applications/Mail.app as a path inside the simulated root. Absent (empty)
// when the path is not absolute or climbs out of the root with "..".
QString simPath(const QString& macPath);

// True when the name can safely be a preference domain's file name.
bool isValidDomainName(const QString& name);

}  // namespace Paths
}  // namespace kestrelle

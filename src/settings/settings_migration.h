// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QStringList>

// Copies the program's settings once from the domain that earlier versions used into the
// current one. Runs before anything reads the settings.
namespace kestrelle::SettingsMigration {

inline constexpr char oldDomain[] = "local.kestrelle";
// True in the current domain once the copy has been made.
inline constexpr char doneKey[] = "migratedFromLocalKestrelle";

// The keys copied, in order. "welcomeShown" and "spaceAroundLines" are deliberately left out.
const QStringList& keys();

// Copies each key the current domain does not hold yet, then sets doneKey. While the old domain
// holds nothing the flag stays unset, so settings that appear later are still picked up. A
// program running under the old domain's own name has nothing to copy.
void run(const QString& runningBundleId);
// The same for this program's bundle identifier.
void run();

}  // namespace kestrelle::SettingsMigration

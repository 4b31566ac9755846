// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dock_host.h"

namespace kestrelle {

// A Dock Kestrelle can run on, as the command line, its help and the detection that follows the
// session know it. The program's own hosts are listed in dock_hosts.cpp, one line each; a test adds
// its own.
struct DockHostEntry {
  QString name;         // as given to --dock
  QString description;  // one line for --help
  // Lines for the help's list of files, when the host rewrites any; may be empty.
  QString files;
  // Lines for the help: how lines are edited and styled on this Dock, where Kestrelle's item
  // is and how access is given, in the Dock's own words.
  QString usage;
  // Whether this Dock runs now. Asked in the registry's order; it must not start anything.
  std::function<bool()> present;
  // Starts hearing whatever tells that this Dock may have come or gone (a bus name, a process),
  // calling `maybe` then; nothing is polled. Destroying what it returns stops it. Unset where
  // nothing tells.
  std::function<std::unique_ptr<QObject>(std::function<void()> maybe)> watch;
  std::function<std::unique_ptr<DockHost>()> make;
};

namespace DockHosts {

// Adds a host after those already there: earlier hosts are detected first.
void add(DockHostEntry entry);
const std::vector<DockHostEntry>& all();
// The host of this name, or none.
const DockHostEntry* find(const QString& name);
// The first host whose Dock runs now; none when no Dock runs.
const DockHostEntry* detect();
// The same choice among these hosts.
const DockHostEntry* detect(const std::vector<DockHostEntry>& hosts);

}  // namespace DockHosts

}  // namespace kestrelle

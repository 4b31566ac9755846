// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dock_host_registry.h"

#include <algorithm>

namespace kestrelle::DockHosts {
namespace {

// Built on the first call, so the list exists before the first add() whenever that comes.
std::vector<DockHostEntry>& entries() {
  static std::vector<DockHostEntry> registered;
  return registered;
}

}  // namespace

void add(DockHostEntry entry) {
  // Growing the vector may move its entries: a pointer taken from find() or detect() earlier must
  // not be used after this.
  entries().push_back(std::move(entry));
}

const std::vector<DockHostEntry>& all() {
  return entries();
}

const DockHostEntry* find(const QString& name) {
  const auto it = std::find_if(entries().cbegin(), entries().cend(),
                               [&name](const DockHostEntry& e) { return e.name == name; });
  return it == entries().cend() ? nullptr : &*it;
}

const DockHostEntry* detect() {
  return detect(entries());
}

const DockHostEntry* detect(const std::vector<DockHostEntry>& hosts) {
  // An entry without `present` is passed over, and hosts after the first yes are not asked.
  for (const DockHostEntry& entry : hosts)
    if (entry.present && entry.present()) return &entry;
  return nullptr;
}

}  // namespace kestrelle::DockHosts

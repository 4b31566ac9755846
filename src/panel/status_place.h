// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

namespace kestrelle::StatusPlace {

// What the session offers the status item at a moment.
struct Offer {
  // A StatusNotifierWatcher on the session bus with a host registered: a D-Bus tray that shows
  // items now. A watcher alone shows nothing.
  bool notifierHost = false;
  // That watcher is GNOME Shell's own (its AppIndicator extension), whose StatusNotifier items
  // open on a double click only.
  bool notifierInShell = false;
  // An XEmbed tray manager owns the screen's tray selection.
  bool embedTray = false;
  bool operator==(const Offer&) const = default;
};

enum class Place {
  Button,    // our own small window under the top bar's right end
  Notifier,  // a StatusNotifierItem on the D-Bus tray
  Embedded,  // an icon window embedded in the XEmbed tray
};

// Where the item goes. A D-Bus tray is taken where one shows items, except GNOME Shell's
// AppIndicator, which acts on a StatusNotifierItem only at a double click (or shows its menu):
// there its tray of embedded icons takes the item, since it hands every click to the icon as it
// came. An XEmbed tray alone takes it too; with no tray at all, our own button does.
Place choose(const Offer& offer);

}  // namespace kestrelle::StatusPlace

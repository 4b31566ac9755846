// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

class QMenu;

namespace kestrelle::AccessibleMenus {

// Qt leaves popup windows out of the application's children on the accessibility bus, so a
// screen reader that walks the tree never finds an open menu. From now on the application also
// lists the menus that are open, after its windows; and a menu marked with `markMenu` shows
// the widgets of its widget actions (the swatch rows) as its children, where Qt's own menu shows
// only a name for them. Before the application object exists (the bridge may ask for its tree
// as it starts) and again once it does (it brings the widgets' own factory, which comes first).
void install();

// Marks a menu whose widget actions are to be seen on the accessibility bus, before it shows.
void markMenu(QMenu* menu);

}  // namespace kestrelle::AccessibleMenus

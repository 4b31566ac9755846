// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/status_place.h"

namespace kestrelle::StatusPlace {

Place choose(const Offer& offer) {
  if (offer.notifierHost && !(offer.notifierInShell && offer.embedTray)) return Place::Notifier;
  if (offer.embedTray) return Place::Embedded;
  return Place::Button;
}

}  // namespace kestrelle::StatusPlace

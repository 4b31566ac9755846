// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// A fourth Dock for the tests, "shelf": a row of apps along the bottom of the desktop that hands
// its items in the desktop's space, tells of its changes itself, needs no grant, and keeps a list
// of its own that its arranger sorts by title with one undo. It touches nothing outside its own
// files: a test adds its entry to the registry and makes it from there.
#include <QStringList>

#include "dock/dock_arranger.h"
#include "platform/dock_host.h"
#include "platform/dock_host_registry.h"

namespace kestrelle::Shelf {

class Host;

// Sorts the shelf's apps by title, keeping the order before in Kestrelle's settings for one undo.
class Arranger : public DockArranger {
 public:
  explicit Arranger(Host& host) : host_(host) {}
  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override { return QStringLiteral("shelfOrderBeforeSort"); }

 private:
  Host& host_;
};

class Host : public DockHost {
 public:
  static constexpr double kIcon = 48;
  // In the desktop's space: on a primary screen 1440 points wide that stands right of another.
  static constexpr double kLeft = 1440 + 300;

  QString name() const override { return QStringLiteral("shelf"); }
  DockSource& source() override { return source_; }
  DockTraits traits() const override;
  DockArranger* arranger() override { return &arranger_; }

  // Shows these apps, side by side from kLeft along the bottom of a desktop 900 points high, and
  // tells of it.
  void show(const QStringList& titles);
  const QStringList& titles() const { return titles_; }

 private:
  class Shown : public DockSource {
   public:
    std::optional<std::vector<DockItem>> items() override { return items_; }
    std::optional<std::vector<DockItem>> items_;
  };
  QStringList titles_;
  Shown source_;
  Arranger arranger_{*this};
};

// Its line in the registry; it never runs of itself, so detection passes it by.
DockHostEntry entry();

}  // namespace kestrelle::Shelf

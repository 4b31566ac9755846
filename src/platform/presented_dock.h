// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "dock/accessibility.h"

namespace kestrelle {

// A Dock read by other means, presented as the accessibility tree the Dock reader walks: an
// application element whose child is the item list (one per dock, where a desktop shows a dock on
// each monitor), and under it one element per item with its title, subrole, frame and URL. It
// answers from the items last set, without a round trip.
class PresentedDock : public ax::Client {
 public:
  struct Item {
    QString title;
    QString subrole;  // empty: none
    QString url;      // empty: none, and the reader keys the item by its title
    QRectF frame;
    int dock = 0;  // items of one dock are given next to each other
    bool operator==(const Item&) const = default;
  };

  static constexpr ax::Element kApplication = 1;
  // The first dock's list; the others follow it. Items of docks past the last list's number
  // stand in that list.
  static constexpr ax::Element kList = 2;
  static constexpr ax::Element kFirstItem = 16;
  static constexpr int kMaxDocks = int(kFirstItem - kList);

  // The tree answers with these items from now on; absent: there is no Dock.
  void present(std::optional<std::vector<Item>> items);
  bool hasItems() const { return items_.has_value(); }
  const std::vector<Item>& items() const;

  std::optional<ax::Element> dockApplication() override;
  std::optional<std::vector<ax::Element>> children(ax::Element element) override;
  std::optional<ax::Value> attribute(ax::Element element, const QString& name) override;
  std::optional<std::vector<ax::Value>> attributes(ax::Element element,
                                                   const QStringList& names) override;

 private:
  const Item* itemOf(ax::Element element) const;
  // The list element of an item's dock.
  static ax::Element listOf(const Item& item);
  std::optional<std::vector<Item>> items_;
};

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/presented_dock.h"

#include <algorithm>

namespace kestrelle {

// Answers accessibility queries about a dock from a plain list of items, with no tree stored. An
// element is just a number: the application, a list for each dock, or kFirstItem plus the item's
// index, and children() and the attribute methods work out the rest from it. Replacing the list
// here therefore changes what an item's number stands for. An absent list means no dock
// application at all, while an empty one still has an application with one list.
void PresentedDock::present(std::optional<std::vector<Item>> items) {
  items_ = std::move(items);
}

const std::vector<PresentedDock::Item>& PresentedDock::items() const {
  // Static, so that the reference returned outlives the call when nothing is presented.
  static const std::vector<Item> none;
  return items_ ? *items_ : none;
}

std::optional<ax::Element> PresentedDock::dockApplication() {
  if (!items_) return std::nullopt;
  return kApplication;
}

// The lower bound is tested before the subtraction. The pointer goes into items_ and holds only
// until the next present().
const PresentedDock::Item* PresentedDock::itemOf(ax::Element element) const {
  if (!items_ || element < kFirstItem || element - kFirstItem >= items_->size()) return nullptr;
  return &(*items_)[element - kFirstItem];
}

// A dock number out of range goes to the nearest list: -1 counts as 0.
ax::Element PresentedDock::listOf(const Item& item) {
  return kList + ax::Element(std::clamp(item.dock, 0, kMaxDocks - 1));
}

std::optional<std::vector<ax::Element>> PresentedDock::children(ax::Element element) {
  std::vector<ax::Element> kids;
  if (element == kApplication) {
    // One list at least, and one per dock up to the last dock that has items.
    ax::Element last = kList;
    // Items on docks 0 and 2 alone give three lists, the middle one empty.
    for (const Item& item : items()) last = std::max(last, listOf(item));
    for (ax::Element list = kList; list <= last; ++list) kids.push_back(list);
    return kids;
  }
  for (std::size_t i = 0; i < items().size(); ++i)
    if (listOf(items()[i]) == element) kids.push_back(kFirstItem + i);
  return kids;
}

std::optional<ax::Value> PresentedDock::attribute(ax::Element element, const QString& name) {
  // Roles follow from the number's range and are answered here, as attributes() covers items only
  // and has no role among its names.
  if (name == QLatin1String("AXRole")) {
    if (element == kApplication) return ax::Value(QStringLiteral("AXApplication"));
    if (element >= kList && element < kFirstItem) return ax::Value(QStringLiteral("AXList"));
    if (itemOf(element)) return ax::Value(QStringLiteral("AXDockItem"));
    return std::nullopt;
  }
  std::optional<std::vector<ax::Value>> values = attributes(element, {name});
  if (!values) return std::nullopt;
  return std::move(values->front());
}

// Gives one value for each name, in the order asked; an unknown name or an empty subrole or URL
// holds its place with an ErrorValue.
std::optional<std::vector<ax::Value>> PresentedDock::attributes(ax::Element element,
                                                                const QStringList& names) {
  const Item* item = itemOf(element);
  if (!item) return std::nullopt;
  std::vector<ax::Value> values;
  values.reserve(names.size());
  for (const QString& name : names) {
    if (name == QLatin1String("AXTitle"))
      values.emplace_back(item->title);
    else if (name == QLatin1String("AXSubrole") && !item->subrole.isEmpty())
      values.emplace_back(item->subrole);
    else if (name == QLatin1String("AXPosition"))
      values.emplace_back(item->frame.topLeft());
    else if (name == QLatin1String("AXSize"))
      values.emplace_back(item->frame.size());
    else if (name == QLatin1String("AXURL") && !item->url.isEmpty())
      values.emplace_back(ax::UrlValue{item->url});
    else
      values.emplace_back(ax::ErrorValue{});
  }
  return values;
}

}  // namespace kestrelle

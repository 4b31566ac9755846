// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_reader.h"

#include "dock/dock_source.h"

namespace kestrelle::DockReader {
namespace {

// Turns the Dock's accessibility tree into DockItems: it finds the application, takes the first
// child whose role is AXList, requests the attributes of that list's children together and
// converts each reply. Values are matched by position, so the order in attributeNames() and the
// indexes and count in itemFrom() must change together. Failing to find the application or list
// gives absent, while a failing item is only dropped.
std::vector<ax::Element> childrenOf(ax::Client& client, ax::Element element) {
  std::optional<std::vector<ax::Element>> kids = client.children(element);
  return kids ? std::move(*kids) : std::vector<ax::Element>{};
}

// Position and size are required. Title, subrole and URL become empty strings when they hold
// another type, so an item titled "Trash" without a URL gets the key "title:Trash".
std::optional<DockItem> itemFrom(const std::vector<ax::Value>& values) {
  if (values.size() != 5) return std::nullopt;
  const auto* origin = std::get_if<QPointF>(&values[2]);
  const auto* size = std::get_if<QSizeF>(&values[3]);
  if (!origin || !size) return std::nullopt;
  const auto* title = std::get_if<QString>(&values[0]);
  const auto* subrole = std::get_if<QString>(&values[1]);
  const auto* url = std::get_if<ax::UrlValue>(&values[4]);
  return DockSources::item(title ? *title : QString(), subrole ? *subrole : QString(),
                           url ? url->url : QString(), QRectF(*origin, *size));
}

}  // namespace

const QStringList& attributeNames() {
  static const QStringList names = {"AXTitle", "AXSubrole", "AXPosition", "AXSize", "AXURL"};
  return names;
}

std::optional<std::vector<DockItem>> items(ax::Client& client) {
  const std::optional<ax::Element> app = client.dockApplication();
  if (!app) return std::nullopt;

  std::optional<ax::Element> list;
  for (ax::Element child : childrenOf(client, *app)) {
    const std::optional<ax::Value> role = client.attribute(child, QStringLiteral("AXRole"));
    const auto* text = role ? std::get_if<QString>(&*role) : nullptr;
    if (text && *text == QLatin1String("AXList")) {
      list = child;
      break;
    }
  }
  if (!list) return std::nullopt;

  std::vector<DockItem> result;
  for (const std::optional<std::vector<ax::Value>>& values :
       client.attributesOfEach(childrenOf(client, *list), attributeNames())) {
    // Skipping keeps the Dock's order but not the child indexes: if the second of three fails, the
    // third lands at index 1.
    if (!values) continue;
    if (std::optional<DockItem> item = itemFrom(*values)) result.push_back(std::move(*item));
  }
  return result;
}

}  // namespace kestrelle::DockReader

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "fake_ax.h"

#include <QRectF>

using kestrelle::ax::ErrorValue;
using kestrelle::ax::UrlValue;

// Answers accessibility requests from maps that a test fills through the builders or directly. The
// builders number the elements and write their children and attributes; the request methods count
// the call, check for a planned failure, then look the data up. A nullopt means the request
// failed, while ErrorValue marks an absent attribute in a request that succeeded.
FakeAxClient::Element FakeAxClient::add(Element parent) {
  const Element e = ++next_;
  childrenOf[parent].push_back(e);
  return e;
}

FakeAxClient::Element FakeAxClient::buildDock() {
  // The application takes the current number, 1 on a fresh client; add() increments first, so its
  // children become 2 and 3.
  app = next_;
  childrenOf[*app];
  const Element other = add(*app);
  attributesOf[other]["AXRole"] = QStringLiteral("AXMenuBar");
  const Element list = add(*app);
  attributesOf[list]["AXRole"] = QStringLiteral("AXList");
  // The empty entry makes children() return an empty list; without it the request would fail.
  childrenOf[list];
  return list;
}

FakeAxClient::Element FakeAxClient::addItem(Element list, const QString& title,
                                            const QString& subrole, QRectF frame,
                                            const QString& url) {
  const Element e = add(list);
  auto& attrs = attributesOf[e];
  if (!title.isEmpty()) attrs["AXTitle"] = title;
  if (!subrole.isEmpty()) attrs["AXSubrole"] = subrole;
  attrs["AXPosition"] = frame.topLeft();
  attrs["AXSize"] = frame.size();
  if (!url.isEmpty()) attrs["AXURL"] = UrlValue{url};
  return e;
}

FakeAxClient::Element FakeAxClient::showBottomDock(const QStringList& names, double tile,
                                                   double x) {
  if (!app) buildDock();
  // buildDock() adds the list last; a child added to the application after it would be taken for
  // the list.
  const Element list = childrenOf[*app].back();
  childrenOf[list].clear();
  const double height = tile * 1.227;
  for (const QString& name : names) {
    const double length = name == "|" ? tile / 4 : tile;
    // The bottom edge stays at 900: a tile of 48 gives a height of 58.896 and a top of 841.104.
    const QRectF frame(x, 900 - height, length, height);
    if (name == "|") {
      addItem(list, "", "AXSeparatorDockItem", frame);
    } else if (name == "Trash") {
      addItem(list, "Trash", "AXTrashDockItem", frame);
    } else if (name == "Finder") {
      addItem(list, name, "AXApplicationDockItem", frame,
              "file:///System/Library/CoreServices/Finder.app/");
    } else {
      addItem(list, name, "AXApplicationDockItem", frame, "file:///Applications/" + name + ".app/");
    }
    // From 400, a tile of 48 puts the next item at 448.624.
    x += length + tile * 0.013;
  }
  return list;
}

std::optional<std::vector<FakeAxClient::Element>> FakeAxClient::children(Element element) {
  ++requests;
  if (failing[element].contains("AXChildren")) return std::nullopt;
  const auto it = childrenOf.find(element);
  if (it == childrenOf.end()) return std::nullopt;
  return it->second;
}

std::optional<FakeAxClient::Value> FakeAxClient::attribute(Element element, const QString& name) {
  ++requests;
  if (failing[element].contains(name)) return std::nullopt;
  const auto& attrs = attributesOf[element];
  const auto it = attrs.find(name);
  if (it == attrs.end()) return Value{ErrorValue{}};
  return *it;
}

std::optional<std::vector<FakeAxClient::Value>> FakeAxClient::attributes(Element element,
                                                                         const QStringList& names) {
  ++requests;
  // Only "*" fails this request; an attribute name in the set does not.
  if (failing[element].contains("*")) return std::nullopt;
  const auto& attrs = attributesOf[element];
  std::vector<Value> values;
  for (const QString& name : names) {
    const auto it = attrs.find(name);
    values.push_back(it == attrs.end() ? Value{ErrorValue{}} : *it);
  }
  // For three names, a count of 2 drops the last value and 5 appends two error markers.
  if (const auto wc = wrongCount.find(element); wc != wrongCount.end())
    values.resize(std::size_t(wc->second), Value{ErrorValue{}});
  return values;
}

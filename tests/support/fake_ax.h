// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "dock/accessibility.h"

// An accessibility tree held in memory, standing in for the Dock process. Elements are numbers;
// each has children and attributes, and any single request on it can be made to fail.
class FakeAxClient : public kestrelle::ax::Client {
 public:
  using Element = kestrelle::ax::Element;
  using Value = kestrelle::ax::Value;

  // The application element; absent means no Dock process runs.
  std::optional<Element> app;
  std::map<Element, std::vector<Element>> childrenOf;
  std::map<Element, QHash<QString, Value>> attributesOf;
  // Requests that fail as a whole: "AXChildren", an attribute name, or "*" for the
  // several-attributes request.
  std::map<Element, QSet<QString>> failing;
  // Answers the several-attributes request with this many values instead of one per name.
  std::map<Element, int> wrongCount;
  int requests = 0;

  // Adds a child element under a parent and returns it.
  Element add(Element parent);
  // Builds the usual shape: the application, one non-list child, then the item list. Returns the
  // list element.
  Element buildDock();
  // Adds an item under the list with the five attributes of a Dock item. An empty url or title
  // leaves that attribute out (an error marker in its slot).
  Element addItem(Element list, const QString& title, const QString& subrole, QRectF frame,
                  const QString& url = {});

  // A bottom Dock as the simulated Dock lays one out on a 900-point-high screen: tiles `tile`
  // wide and 1.227 times as high, 1.3 % of a tile apart, from `x`. "Finder" is the Finder, "|" a
  // separator (a quarter tile), "Trash" the Trash, any other name the app /Applications/<name>.app.
  // Replaces the list's items; returns the list element, built on first use.
  Element showBottomDock(const QStringList& names, double tile = 48, double x = 400);

  std::optional<Element> dockApplication() override { return app; }
  std::optional<std::vector<Element>> children(Element element) override;
  std::optional<Value> attribute(Element element, const QString& name) override;
  std::optional<std::vector<Value>> attributes(Element element, const QStringList& names) override;

 private:
  Element next_ = 1;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "axwire/ax_protocol.h"
#include "dock/accessibility.h"

// The simulated Dock's accessibility tree and the answers to requests about it: the application
// element, its one child of role "AXList", and the Dock items below that. Transport-free, so the
// whole exchange can be checked without a socket.
namespace kestrelle::simdock {

struct AxItem {
  QString title;
  QString subrole;
  std::optional<QString> url;
  QRectF frame;  // accessibility space
};

class AxTree {
 public:
  // The application element is the Dock's pid, as an application element is made from a pid.
  // The other ids carry the generation, so that an id from an earlier Dock never names an item
  // of a later one.
  AxTree(ax::Element application, quint32 generation);

  void setItems(std::vector<AxItem> items) { items_ = std::move(items); }
  const std::vector<AxItem>& items() const { return items_; }

  ax::Element applicationElement() const { return application_; }
  ax::Element listElement() const { return base_; }
  ax::Element itemElement(std::size_t index) const { return base_ + index + 1; }

  // The reply line (with '\n') to one request line. `trusted` says whether the client may use
  // accessibility at this moment; an untrusted client gets a refusal. Empty when the line is not
  // a request at all: the connection should then be closed.
  QByteArray answer(const QByteArray& requestLine, bool trusted) const;

  // The answer to one decoded request: the reply value, or absent for an invalid element.
  std::optional<QJsonValue> valueFor(const AxWire::Request& request) const;

 private:
  enum class Kind { Application, List, Item, None };
  Kind kindOf(ax::Element element, std::size_t* index) const;
  ax::Value attributeOf(Kind kind, std::size_t index, const QString& name) const;
  std::vector<ax::Element> childrenOf(Kind kind) const;

  ax::Element application_;
  ax::Element base_;
  std::vector<AxItem> items_;
};

}  // namespace kestrelle::simdock

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "ax_tree.h"

#include <QJsonArray>

namespace kestrelle::simdock {
namespace {

// Item ids: generation in the high bits, item index in the low 20. With the top generation bit
// set, every id lies above any pid and below 2^52, which a JSON number carries exactly.
constexpr int kIndexBits = 20;
// This comes to 1048574. Item i has the id base_ + i + 1, so the last id allowed stays below base_
// + 2^20, where the ids of the next generation start.
constexpr std::size_t kMaxItems = (std::size_t(1) << kIndexBits) - 2;

}  // namespace

// The widening to ax::Element comes before the shift, since a 32-bit shift would push the
// generation's high bits out. Generation 0 gives a base of 2^51.
AxTree::AxTree(ax::Element application, quint32 generation)
    : application_(application), base_(ax::Element(generation | 0x80000000u) << kIndexBits) {}

// Writes *index only for an item; for the other kinds the caller's value stays as it was.
AxTree::Kind AxTree::kindOf(ax::Element element, std::size_t* index) const {
  if (element == application_) return Kind::Application;
  if (element == base_) return Kind::List;
  // The first test keeps the subtraction from going below zero. With three items, base_ + 3 is
  // index 2 and base_ + 4 is no element, so an id beyond a list that has shrunk stops resolving.
  if (element > base_ && element - base_ - 1 < std::min(items_.size(), kMaxItems)) {
    *index = std::size_t(element - base_ - 1);
    return Kind::Item;
  }
  return Kind::None;
}

std::vector<ax::Element> AxTree::childrenOf(Kind kind) const {
  std::vector<ax::Element> children;
  if (kind == Kind::Application) children.push_back(base_);
  if (kind == Kind::List) {
    // The same cap as in kindOf, so each id handed out here is one that kindOf resolves.
    for (std::size_t i = 0; i < std::min(items_.size(), kMaxItems); ++i)
      children.push_back(itemElement(i));
  }
  return children;
}

ax::Value AxTree::attributeOf(Kind kind, std::size_t index, const QString& name) const {
  if (name == QLatin1String("AXChildren")) return childrenOf(kind);
  if (name == QLatin1String("AXRole")) {
    switch (kind) {
      case Kind::Application:
        return QStringLiteral("AXApplication");
      case Kind::List:
        return QStringLiteral("AXList");
      default:
        return QStringLiteral("AXDockItem");
    }
  }
  if (kind == Kind::Application && name == QLatin1String("AXTitle")) return QStringLiteral("Dock");
  // Must come before items_ is indexed: for the application and the list the index is only the
  // caller's 0, and items_ may be empty.
  if (kind != Kind::Item) return ax::ErrorValue{AxWire::kErrorAttributeUnsupported};

  const AxItem& item = items_[index];
  if (name == QLatin1String("AXTitle")) return item.title;
  if (name == QLatin1String("AXSubrole")) return item.subrole;
  if (name == QLatin1String("AXPosition")) return item.frame.topLeft();
  if (name == QLatin1String("AXSize")) return item.frame.size();
  if (name == QLatin1String("AXURL")) {
    // An item without a URL still supports the attribute, so it reports "no value" rather than
    // "unsupported".
    if (item.url) return ax::UrlValue{*item.url};
    return ax::ErrorValue{AxWire::kErrorNoValue};
  }
  return ax::ErrorValue{AxWire::kErrorAttributeUnsupported};
}

std::optional<QJsonValue> AxTree::valueFor(const AxWire::Request& request) const {
  // Ping is answered before the element is looked up, so it needs no valid one. Its null value is
  // distinct from the absent value that means an invalid element.
  if (request.op == AxWire::Op::Ping) return QJsonValue();
  std::size_t index = 0;
  const Kind kind = kindOf(request.element, &index);
  if (kind == Kind::None) return std::nullopt;
  switch (request.op) {
    case AxWire::Op::Children:
      return AxWire::encodeElements(childrenOf(kind));
    case AxWire::Op::Attribute:
      // value(0) yields an empty name when the request lists none, where indexing would read out
      // of range.
      return AxWire::encodeValue(attributeOf(kind, index, request.names.value(0)));
    case AxWire::Op::Attributes: {
      std::vector<ax::Value> values;
      values.reserve(std::size_t(request.names.size()));
      // An unsupported name puts an error value in its place, so the values stay in step with the
      // names.
      for (const QString& name : request.names) values.push_back(attributeOf(kind, index, name));
      return AxWire::encodeValues(values);
    }
    case AxWire::Op::Ping:
      break;
  }
  return QJsonValue();
}

QByteArray AxTree::answer(const QByteArray& requestLine, bool trusted) const {
  const std::optional<AxWire::Request> request = AxWire::decodeRequest(requestLine);
  if (!request) return {};
  // Refused before the element is looked up, so an untrusted client can't learn from the reply
  // which ids exist.
  if (!trusted) return AxWire::encodeFailure(request->id, QStringLiteral("not trusted"));
  const std::optional<QJsonValue> value = valueFor(*request);
  if (!value || value->isUndefined())
    return AxWire::encodeFailure(request->id, QStringLiteral("invalid element"));
  // The reply ends in a newline, which the size check below leaves out of the count.
  QByteArray reply = AxWire::encodeOk(request->id, *value);
  // A request for thousands of attributes can ask for an answer longer than any client accepts;
  // a refusal it can read is better than a line that makes it drop the connection.
  if (reply.size() - 1 > AxWire::kMaxLineBytes)
    return AxWire::encodeFailure(request->id, QStringLiteral("reply too large"));
  return reply;
}

}  // namespace kestrelle::simdock

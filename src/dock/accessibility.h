// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The part of the accessibility interface that the Dock reader needs. Every call that takes an
// element is one request to the Dock process; a request that fails, times out or is answered with
// something malformed yields nothing.
namespace kestrelle::ax {

using Element = std::uint64_t;

struct ErrorValue {
  int code = -25205;  // the accessibility "attribute unsupported" error
  bool operator==(const ErrorValue&) const = default;
};
struct UrlValue {
  QString url;
  bool operator==(const UrlValue&) const = default;
};

// One attribute value: an error marker in a failed slot, a string, a point value, a size value,
// a URL, or a list of elements.
using Value = std::variant<ErrorValue, QString, QPointF, QSizeF, UrlValue, std::vector<Element>>;

class Client {
 public:
  virtual ~Client() = default;

  // The running Dock's application element, or absent when no Dock process runs. Not a request:
  // it only looks for the process.
  virtual std::optional<Element> dockApplication() = 0;

  // "AXChildren" of an element: one request. Absent on any failure.
  virtual std::optional<std::vector<Element>> children(Element element) = 0;

  // One attribute: one request. Absent when the call fails.
  virtual std::optional<Value> attribute(Element element, const QString& name) = 0;

  // Several attributes in one request, with an error marker in each failed slot. Absent when the
  // call itself fails.
  virtual std::optional<std::vector<Value>> attributes(Element element,
                                                       const QStringList& names) = 0;
  // The same attributes of several elements: one request per element, with each slot as
  // attributes() would answer it. A client may write every request before it reads the first
  // answer, so that it waits for the Dock once rather than once per element; when the transport
  // fails, that slot and every later one are absent.
  virtual std::vector<std::optional<std::vector<Value>>> attributesOfEach(
      const std::vector<Element>& elements, const QStringList& names) {
    std::vector<std::optional<std::vector<Value>>> all;
    all.reserve(elements.size());
    for (Element element : elements) all.push_back(attributes(element, names));
    return all;
  }
};

}  // namespace kestrelle::ax

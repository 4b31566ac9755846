// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "platform/cancellable_read.h"
#include "platform/plank/plank_layout.h"
#include "platform/plank/plank_settings.h"

class QDBusMessage;

namespace kestrelle::Plank {

// Reads the running Plank over its D-Bus interface: its two lists (asked together), then one
// hover position per item, worked out into each launcher's, docklet's and running app's icon
// frame in the desktop's space (2 + n calls, each bounded by the timeout; the read stops at the
// first call that fails, so a Plank that hangs costs one timeout per read). startRead() reads
// without a wait, for the event loop's thread: Plank::Host reads that way; read() waits, for
// tools and tests.
class Client {
 public:
  // `settings` may be null: Plank's default look is assumed then.
  Client(QDBusConnection bus, const Settings* settings, int timeoutMs = 250);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // One full read of Plank: the items' frames in dock order, absent when Plank is not on the bus,
  // does not answer in time or answers something that does not decode.
  std::optional<std::vector<PlacedItem>> read();
  // The same read, adopted, as the items Kestrelle draws on (keyed by their URIs).
  std::optional<std::vector<DockItem>> readItems();

  // Only Plank's two lists, launchers then running apps without repeats: two calls. Absent as
  // read() is.
  std::optional<QStringList> uris();

  // D-Bus calls sent so far, answered or not.
  quint64 callCount() const { return calls_; }

  // A read that does not wait: both lists go out together, then every hover position at once,
  // and `done` is called from the event loop when all replies are in, when one fails or does not
  // decode, or when the whole read runs past `budgetMs` (late replies are then dropped). A new
  // read drops one under way. What is shown stays the last read adopted, not this one.
  struct ReadResult {
    enum class Kind { Items, Failed, OverBudget } kind = Kind::Failed;
    std::vector<PlacedItem> items;
    QStringList uris;
  };
  void startRead(int budgetMs, std::function<void(ReadResult)> done);
  bool reading() const { return read_.active(); }
  // These items are what Plank shows from now on (absent: no Dock).
  void adopt(std::optional<std::vector<PlacedItem>> items, const QStringList& uris);
  bool hasItems() const { return hasItems_; }
  const std::vector<PlacedItem>& items() const { return items_; }
  // The adopted items as Kestrelle draws on them, made once per adoption.
  const std::vector<DockItem>& shown() const { return shown_; }

 private:
  std::optional<QVariantList> call(const QString& method, const QVariantList& arguments);
  void reportUndecodable(const QString& method, const QVariantList& arguments);
  Look look() const;
  QDBusMessage methodCall(const QString& method) const;
  void askHoverPositions(QStringList uris, int budgetMs);

  QDBusConnection bus_;
  const Settings* settings_;
  int timeoutMs_;
  quint64 calls_ = 0;
  std::vector<PlacedItem> items_;
  std::vector<DockItem> shown_;
  bool hasItems_ = false;
  QStringList readUris_;
  using Read = CancellableRead<ReadResult>;
  Read read_;
  // The last reply per method that was logged as undecodable: the same damage is logged once.
  QHash<QString, QString> logged_;
};

}  // namespace kestrelle::Plank

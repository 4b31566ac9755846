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

#include "dock/accessibility.h"
#include "platform/cancellable_read.h"
#include "platform/plank/plank_layout.h"
#include "platform/plank/plank_settings.h"
#include "platform/presented_dock.h"

class QDBusMessage;

namespace kestrelle::Plank {

// Presents the running Plank as the accessibility tree the Dock reader walks: an application
// element whose one child is the item list, and under it one element per launcher, docklet and
// running app with a title, a subrole, the icon's frame and its URL (a launcher's desktop file as
// a file URI, a docklet's own URI).
//
// dockApplication() reads Plank afresh and waits: its two lists (asked together), then one hover
// position per item (2 + n calls, each bounded by the timeout; the read stops at the first call
// that fails, so a Plank that hangs costs one timeout per read). The other calls answer from that
// read without a round trip. startRead() is the same read without a wait, for the event loop's
// thread: Plank::Host reads that way.
class AxClient : public ax::Client {
 public:
  // `primaryOrigin` tells where the primary screen's top-left lies in root-window pixels; absent,
  // at (0, 0). `settings` may be null: Plank's default look is assumed then.
  AxClient(QDBusConnection bus, const Settings* settings,
           std::function<QPoint()> primaryOrigin = {}, int timeoutMs = 250);
  ~AxClient() override;
  AxClient(const AxClient&) = delete;
  AxClient& operator=(const AxClient&) = delete;

  std::optional<ax::Element> dockApplication() override;
  std::optional<std::vector<ax::Element>> children(ax::Element element) override;
  std::optional<ax::Value> attribute(ax::Element element, const QString& name) override;
  std::optional<std::vector<ax::Value>> attributes(ax::Element element,
                                                   const QStringList& names) override;

  // One full read of Plank: the items' frames in dock order, absent when Plank is not on the bus,
  // does not answer in time or answers something that does not decode.
  std::optional<std::vector<PlacedItem>> read();

  // Only Plank's two lists, launchers then running apps without repeats: two calls. Absent as
  // read() is.
  std::optional<QStringList> uris();

  // D-Bus calls sent so far, answered or not.
  quint64 callCount() const { return calls_; }

  // A read that does not wait: both lists go out together, then every hover position at once,
  // and `done` is called from the event loop when all replies are in, when one fails or does not
  // decode, or when the whole read runs past `budgetMs` (late replies are then dropped). A new
  // read drops one under way. The tree answers from the last read adopted, not from this one.
  struct ReadResult {
    enum class Kind { Items, Failed, OverBudget } kind = Kind::Failed;
    std::vector<PlacedItem> items;
    QStringList uris;
  };
  void startRead(int budgetMs, std::function<void(ReadResult)> done);
  bool reading() const { return read_.active(); }
  // The tree answers with these items from now on (absent: no Dock).
  void adopt(std::optional<std::vector<PlacedItem>> items, const QStringList& uris);
  bool hasItems() const { return hasItems_; }
  const std::vector<PlacedItem>& items() const { return items_; }

  static constexpr ax::Element kApplication = PresentedDock::kApplication;

 private:
  std::optional<QVariantList> call(const QString& method, const QVariantList& arguments);
  void reportUndecodable(const QString& method, const QVariantList& arguments);
  Look look() const;
  QDBusMessage methodCall(const QString& method) const;
  void askHoverPositions(QStringList uris, int budgetMs);

  QDBusConnection bus_;
  const Settings* settings_;
  std::function<QPoint()> primaryOrigin_;
  int timeoutMs_;
  quint64 calls_ = 0;
  std::vector<PlacedItem> items_;
  // The tree the items are shown as.
  PresentedDock presented_;
  bool hasItems_ = false;
  QStringList readUris_;
  using Read = CancellableRead<ReadResult>;
  Read read_;
  // The last reply per method that was logged as undecodable: the same damage is logged once.
  QHash<QString, QString> logged_;
};

}  // namespace kestrelle::Plank

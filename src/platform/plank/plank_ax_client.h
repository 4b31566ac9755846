#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QPoint>
#include <functional>
#include <optional>
#include <vector>

#include "dock/accessibility.h"
#include "platform/plank/plank_layout.h"
#include "platform/plank/plank_settings.h"

class QDBusMessage;

namespace kestrelle::Plank {

// Presents the running Plank as the accessibility tree the Dock reader walks: an application
// element whose one child is the item list, and under it one element per launcher, docklet and
// running app with a title, a subrole, the icon's frame and its URL (a launcher's desktop file as
// a file URI, a docklet's own URI).
//
// dockApplication() reads Plank afresh: its two lists (asked together), then one hover position
// per item, all asked together (2 + n calls, each bounded by the timeout; a read with a call that
// fails fails, and a Plank that hangs costs at most two timeouts per read). The other calls answer
// from that read without a round trip.
class AxClient : public ax::Client {
 public:
  // `primaryOrigin` tells where the primary screen's top-left lies in root-window pixels; absent,
  // at (0, 0). `settings` may be null: Plank's default look is assumed then.
  AxClient(QDBusConnection bus, const Settings* settings,
           std::function<QPoint()> primaryOrigin = {}, int timeoutMs = 250);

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
  // The lists as the last read() found them.
  const QStringList& readUris() const { return readUris_; }

  // D-Bus calls sent so far, answered or not.
  quint64 callCount() const { return calls_; }

  static constexpr ax::Element kApplication = 1;
  static constexpr ax::Element kList = 2;
  static constexpr ax::Element kFirstItem = 16;

 private:
  void reportUndecodable(const QString& method, const QVariantList& arguments);
  const PlacedItem* itemOf(ax::Element element) const;

  QDBusConnection bus_;
  const Settings* settings_;
  std::function<QPoint()> primaryOrigin_;
  int timeoutMs_;
  quint64 calls_ = 0;
  std::vector<PlacedItem> items_;
  QStringList readUris_;
  // The last reply per method that was logged as undecodable: the same damage is logged once.
  QHash<QString, QString> logged_;
};

}  // namespace kestrelle::Plank

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "ax_tree.h"
#include "axwire/ax_protocol.h"
#include "dock/dock_reader.h"
#include "dock_model.h"
#include "layout.h"

using namespace kestrelle;
using namespace kestrelle::simdock;

namespace {

// Checks the Dock's accessibility tree from a client's side. Preferences go through the same steps
// as in the Dock, from entries to frames to an AxTree, and a client then queries that tree through
// encoded requests and replies, but without a socket. DockReader has to get back the items the
// preferences describe. Elements the tree does not own, untrusted clients and answers that are too
// long must be refused.
constexpr ax::Element kPid = 4242;

// An accessibility client wired straight to a tree: every call is encoded, answered and decoded
// exactly as it would cross the socket.
class WireClient : public ax::Client {
 public:
  explicit WireClient(const AxTree& tree) : tree_(tree) {}
  // Passed to the tree with every request; a test clears it to play a client without permission.
  bool trusted = true;
  // Counts the calls and supplies the request ids, so the first id is 1.
  int requests = 0;

  // Taken straight from the tree without a request, so it does not add to the count.
  std::optional<ax::Element> dockApplication() override { return tree_.applicationElement(); }
  std::optional<std::vector<ax::Element>> children(ax::Element e) override {
    const auto reply = send({0, AxWire::Op::Children, e, {}});
    return reply ? AxWire::decodeElements(reply->value) : std::nullopt;
  }
  std::optional<ax::Value> attribute(ax::Element e, const QString& name) override {
    const auto reply = send({0, AxWire::Op::Attribute, e, {name}});
    return reply ? AxWire::decodeValue(reply->value) : std::nullopt;
  }
  std::optional<std::vector<ax::Value>> attributes(ax::Element e, const QStringList& n) override {
    const auto reply = send({0, AxWire::Op::Attributes, e, n});
    return reply ? AxWire::decodeValues(reply->value) : std::nullopt;
  }

 private:
  std::optional<AxWire::Reply> send(AxWire::Request request) {
    // Replaces the 0 the callers put in, so that each reply can be matched to its own request.
    request.id = quint64(++requests);
    const QByteArray line = tree_.answer(AxWire::encodeRequest(request), trusted);
    std::optional<AxWire::Reply> reply = AxWire::decodeReply(line);
    // A refusal, an unreadable line and a reply to some other request all look alike to the
    // caller: no value.
    if (!reply || reply->id != request.id || !reply->ok) return std::nullopt;
    return reply;
  }
  // Only a reference, so the tree must outlive the client.
  const AxTree& tree_;
};

// The Dock as it starts: domain -> entries -> frames -> tree.
AxTree dockFrom(const QVariantMap& domain, quint32 generation = 1) {
  const DockConfig config = readDockConfig(domain);
  std::vector<double> lengths;
  for (const DockEntry& e : config.entries) lengths.push_back(e.lengthInTiles());
  const Layout layout = layOut(lengths, config.tileSize, config.orientation, QSizeF(1440, 900));
  std::vector<AxItem> items;
  for (std::size_t i = 0; i < config.entries.size(); ++i) {
    const DockEntry& e = config.entries[i];
    // Entry and frame share an index because layOut returns one frame per length, in the same
    // order.
    items.push_back({e.title, e.subrole(), e.url, layout.frames[i]});
  }
  // Different generations give the same items different element numbers.
  AxTree tree(kPid, generation);
  tree.setItems(items);
  return tree;
}

// Has no label, so the title has to come from the URL.
QVariantMap appTile(const QString& url) {
  return {{"tile-type", "file-tile"},
          {"tile-data", QVariantMap{{"file-data", QVariantMap{{"_CFURLString", url}}}}}};
}

// With the fixed entries this gives six items: Finder, Visual Studio Code, a small spacer, Mail,
// the separator and Trash. Mail's URL has a ".." in it to show that paths are standardized.
const QVariantMap kDomain{
    {"tilesize", qlonglong(64)},
    {"persistent-apps",
     QVariantList{appTile("file:///Applications/Visual%20Studio%20Code.app/"),
                  QVariantMap{{"tile-type", "small-spacer-tile"}, {"tile-data", QVariantMap{}}},
                  appTile("file:///Applications/Tools/../Mail.app/")}}};

}  // namespace

TEST(SimDockTree, TheReaderSeesWhatTheDockShows) {
  const AxTree tree = dockFrom(kDomain);
  WireClient client(tree);
  const std::optional<std::vector<DockItem>> items = DockReader::items(client);
  ASSERT_TRUE(items);
  QStringList keys, subroles;
  for (const DockItem& item : *items) {
    keys << item.key;
    subroles << item.subrole;
  }
  // Items with a URL are keyed by their path, the rest by "title:" and their title. The spacer and
  // the separator have no title, so both get "title:" and keys are not unique.
  EXPECT_EQ(keys, (QStringList{"/System/Library/CoreServices/Finder.app",
                               "/Applications/Visual Studio Code.app",
                               "title:", "/Applications/Mail.app", "title:", "title:Trash"}));
  EXPECT_EQ(subroles,
            (QStringList{"AXApplicationDockItem", "AXApplicationDockItem", "AXSpacerDockItem",
                         "AXApplicationDockItem", "AXSeparatorDockItem", "AXTrashDockItem"}));
  EXPECT_EQ((*items)[1].title, "Visual Studio Code");
  // Half a tile of 64 points is 32; the quarter-length separator below is 16.
  EXPECT_EQ((*items)[2].frame.size(), QSizeF(32, 1.227 * 64));
  EXPECT_EQ((*items)[4].frame.width(), 16);
  EXPECT_EQ(items->back().frame.bottom(), 900);
  // 2 + r + n: the application's children, one role, the list's children, one per item.
  EXPECT_EQ(client.requests, 2 + 1 + 6);
}

TEST(SimDockTree, UntrustedClientGetsNothing) {
  const AxTree tree = dockFrom(kDomain);
  WireClient client(tree);
  client.trusted = false;
  EXPECT_FALSE(DockReader::items(client));
  // Even a ping is refused, but in a proper reply that keeps the id, so a client can tell which
  // request failed.
  const QByteArray refusal =
      tree.answer(AxWire::encodeRequest({5, AxWire::Op::Ping, 0, {}}), false);
  const std::optional<AxWire::Reply> reply = AxWire::decodeReply(refusal);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 5u);
  EXPECT_FALSE(reply->ok);
}

TEST(SimDockTree, AttributesOfEachElement) {
  const AxTree tree = dockFrom(kDomain);
  WireClient client(tree);
  EXPECT_EQ(client.attribute(kPid, "AXRole"), ax::Value(QString("AXApplication")));
  EXPECT_EQ(client.children(kPid), std::vector<ax::Element>{tree.listElement()});
  EXPECT_EQ(client.attribute(tree.listElement(), "AXRole"), ax::Value(QString("AXList")));
  // The list can be asked for its children in two ways, and both must give the same elements in
  // the same order.
  EXPECT_EQ(client.attribute(tree.listElement(), "AXChildren"),
            ax::Value(client.children(tree.listElement()).value_or(std::vector<ax::Element>{})));

  const ax::Element spacer = tree.itemElement(2);
  const auto values =
      client.attributes(spacer, {"AXRole", "AXURL", "AXHelp", "AXTitle", "AXPosition"});
  // A missing attribute gives an error marker in its own place, not a shorter list, so values
  // still line up with the names asked for.
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 5u);
  EXPECT_EQ((*values)[0], ax::Value(QString("AXDockItem")));
  EXPECT_TRUE(std::holds_alternative<ax::ErrorValue>((*values)[1]));  // no URL
  EXPECT_TRUE(std::holds_alternative<ax::ErrorValue>((*values)[2]));  // unknown attribute
  EXPECT_EQ((*values)[3], ax::Value(QString()));
  EXPECT_EQ((*values)[4], ax::Value(tree.items()[2].frame.topLeft()));
  // An item has no children, which is an empty list and not a refusal.
  EXPECT_EQ(client.children(spacer), std::vector<ax::Element>{});
}

TEST(SimDockTree, ElementsOfAnotherDockOrNoneAtAllAreRefused) {
  // The same preferences in two generations, as if the Dock had restarted. An element kept from
  // the first must be refused by the second, not taken for one of its items.
  const AxTree before = dockFrom(kDomain, 1);
  const AxTree after = dockFrom(kDomain, 2);
  WireClient client(after);
  for (std::size_t i = 0; i < before.items().size(); ++i) {
    EXPECT_NE(before.itemElement(i), after.itemElement(i));
    EXPECT_FALSE(client.attribute(before.itemElement(i), "AXTitle")) << i;
  }
  EXPECT_FALSE(client.children(before.listElement()));
  EXPECT_FALSE(client.children(after.itemElement(after.items().size())));  // one past the end
  // Not an element of this tree, though only one away from the application's.
  EXPECT_FALSE(client.children(kPid + 1));
  // A line that is no request at all gets no answer: the server hangs up.
  EXPECT_TRUE(after.answer("{\"id\":1,\"op\":\"explode\"}", true).isEmpty());
  EXPECT_TRUE(after.answer("garbage", true).isEmpty());
}

TEST(SimDockTree, RequestWhoseAnswerNoClientCouldReadIsRefused) {
  const AxTree tree = dockFrom(kDomain);
  // Each empty name costs three bytes of request and an error marker of forty in the answer.
  const QByteArray line = AxWire::encodeRequest(
      {3, AxWire::Op::Attributes, tree.itemElement(0), QStringList(20000, QString())});
  // The request itself must fit within the limit, or its refusal would say nothing about the
  // answer. 20000 names take about 60,000 bytes here, but their error markers would need about
  // 800,000. The 1 taken off is the line end.
  ASSERT_LE(line.size() - 1, AxWire::kMaxLineBytes);
  const QByteArray answer = tree.answer(line, true);
  // The refusal has to be short enough for the client to read.
  ASSERT_LE(answer.size() - 1, AxWire::kMaxLineBytes);
  const std::optional<AxWire::Reply> reply = AxWire::decodeReply(answer);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 3u);
  EXPECT_FALSE(reply->ok);
}

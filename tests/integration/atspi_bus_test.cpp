// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The Dash-to-Dock reader against a stand-in shell on a private bus that answers as GNOME Shell
// does on the accessibility bus (a registry naming it, a top bar with a nameless toggle, a dock
// whose grandparent holds the buttons) or as a broken one might: ten thousand buttons, a button
// gone in the middle of a read, extents of the wrong type, no answer at all. Nothing may crash or
// hang, and the event loop keeps running while a read is under way.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/atspi/atspi_read.h"
#include "platform/dashtodock/atspi_dock_client.h"
#include "private_bus.h"

using namespace kestrelle;
using Atspi::DockClient;

namespace {

struct Ref {
  QString service;
  QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& a, const Ref& r) {
  a.beginStructure();
  a << r.service << r.path;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Ref& r) {
  a.beginStructure();
  a >> r.service >> r.path;
  a.endStructure();
  return a;
}
struct Box {
  int x, y, w, h;
};
QDBusArgument& operator<<(QDBusArgument& a, const Box& b) {
  a.beginStructure();
  a << b.x << b.y << b.w << b.h;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Box& b) {
  a.beginStructure();
  a >> b.x >> b.y >> b.w >> b.h;
  a.endStructure();
  return a;
}

}  // namespace

Q_DECLARE_METATYPE(Ref)
Q_DECLARE_METATYPE(Box)

namespace {

enum class Mode { Good, TenThousand, OneGone, ExtentsOfDoubles, Silent };

// The shell's tree: /root (the application, also the registry's root), /t1 under /p1 under /bar
// (the top bar's Activities toggle, no push buttons), /t2 under /p2 under /dash (Show
// Applications), and the dock's buttons /b0.. below /dash, after a nameless scroll bar /sb.
// Below each button, as GNOME 48's Dash-to-Dock draws them: the padded box around the icon
// (/b0p), the icon (/b0i, off the button's centre, and placed otherwise in the taller toggle)
// and a running app's dot (/b0d).
class FakeShell : public QDBusVirtualObject {
 public:
  Mode mode = Mode::Good;
  int buttons = 3;
  int matchCalls = 0;
  QString self;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (mode == Mode::Silent) return true;
    const QString path = m.path().section(QLatin1Char('/'), -1);
    const QString member = m.member();
    QDBusMessage reply = m.createReply();
    if (member == QLatin1String("GetMatches")) ++matchCalls;
    if (member == QLatin1String("GetChildren")) {
      reply << QVariant::fromValue(QList<Ref>{ref("root")});
    } else if (member == QLatin1String("Get") && m.arguments().value(1) == "Name") {
      reply << QVariant::fromValue(QDBusVariant(nameOf(path)));
    } else if (member == QLatin1String("Get") && m.arguments().value(1) == "Parent") {
      const QString parent = path == "t1"   ? "p1"
                             : path == "p1" ? "bar"
                             : path == "t2" ? "p2"
                                            : "dash";
      reply << QVariant::fromValue(QDBusVariant(QVariant::fromValue(ref(parent))));
    } else if (member == QLatin1String("GetMatches")) {
      reply << QVariant::fromValue(matches(path));
    } else if (member == QLatin1String("GetExtents")) {
      if (mode == Mode::OneGone && path == "b1") {
        reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), {});
      } else if (mode == Mode::ExtentsOfDoubles && path == "b0") {
        reply << QVariant::fromValue(QList<double>{1, 2, 3, 4});
      } else {
        reply << QVariant::fromValue(box(path));
      }
    } else {
      return false;
    }
    bus.send(reply);
    return true;
  }

 private:
  Ref ref(const QString& name) const {
    return {self, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") + name)};
  }
  QString nameOf(const QString& path) const {
    if (path == "root") return QStringLiteral("gnome-shell");
    if (path == "t2") return QStringLiteral("Show Applications");
    if (path.startsWith('b')) return QStringLiteral("App ") + path.mid(1);
    return {};
  }
  // A button's own part ('p' the padded box, 'i' the icon, 'd' the dot), or none.
  static bool button(const QString& path) {
    return path == "t2" || (path.size() > 1 && path[0] == 'b' && path[1].isDigit());
  }
  static QChar partOf(const QString& path) {
    return button(path.chopped(1)) && !path.back().isDigit() ? path.back() : QChar();
  }
  Box box(const QString& path) const {
    const QChar part = partOf(path);
    const QString owner = part.isNull() ? path : path.chopped(1);
    const bool toggle = owner == "t2";
    const Box b = toggle ? Box{100 + 64 * buttons, 804, 64, 96}
                         : Box{100 + 64 * owner.mid(1).toInt(), 808, 64, 92};
    if (part == 'p') return {b.x, b.y + 14, 64, 64};
    if (part == 'i') return {b.x + 6, b.y + (toggle ? 20 : 16), 48, 48};
    if (part == 'd') return {b.x + 29, b.y + 82, 6, 6};
    return b;
  }
  QList<Ref> matches(const QString& scope) const {
    if (scope == "root") return {ref("t1"), ref("t2")};
    if (button(scope)) return {ref(scope + 'p'), ref(scope + 'i'), ref(scope + 'd')};
    if (scope != "dash") return {};
    QList<Ref> found{ref("sb")};
    const int n = mode == Mode::TenThousand ? 10000 : buttons;
    for (int i = 0; i < n; ++i) found << ref(QStringLiteral("b%1").arg(i));
    found << ref("t2");
    return found;
  }
};

class AtspiBus : public ::testing::Test {
 protected:
  void SetUp() override {
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    qDBusRegisterMetaType<Box>();
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    shellBus_.emplace(QDBusConnection::connectToBus(bus_.address(), QStringLiteral("fake-shell")));
    ASSERT_TRUE(shellBus_->registerService(QString::fromLatin1(Atspi::kRegistryService)));
    shell_.self = shellBus_->baseService();
    ASSERT_TRUE(shellBus_->registerVirtualObject(QStringLiteral("/org/a11y/atspi/accessible"),
                                                 &shell_, QDBusConnection::SubPath));
    client_ = std::make_unique<DockClient>(DockClient::connectTo(bus_.address()));
  }
  void TearDown() override {
    client_.reset();
    shellBus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-shell"));
  }

  // One read, the event loop running meanwhile; `ticks` counts a 10 ms timer during it.
  DockClient::ReadResult read(int budgetMs = 2000, int* ticks = nullptr) {
    std::optional<DockClient::ReadResult> result;
    QTimer tick;
    int n = 0;
    QObject::connect(&tick, &QTimer::timeout, [&n] { ++n; });
    tick.start(10);
    client_->startRead(budgetMs, [&result](DockClient::ReadResult r) { result = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
    if (ticks) *ticks = n;
    return result.value_or(DockClient::ReadResult{});
  }

  PrivateBus bus_;
  std::optional<QDBusConnection> shellBus_;
  FakeShell shell_;
  std::unique_ptr<DockClient> client_;
};

using Kind = DockClient::ReadResult::Kind;

TEST_F(AtspiBus, FindsTheDockOnceThenReadsOnlyItsButtons) {
  const DockClient::ReadResult first = read();
  ASSERT_EQ(first.kind, Kind::Buttons);
  ASSERT_EQ(first.buttons.size(), 4u);  // the nameless scroll bar left out
  EXPECT_EQ(first.buttons[0].name, QStringLiteral("App 0"));
  EXPECT_EQ(first.buttons[0].extents, QRect(100, 808, 64, 92));
  EXPECT_EQ(first.buttons[3].name, QStringLiteral("Show Applications"));
  EXPECT_EQ(client_->shell(), shell_.self);

  const quint64 before = client_->callCount();
  EXPECT_EQ(read().buttons, first.buttons);
  // One GetMatches on the dock, then a name and extents per button (the scroll bar's too): the
  // icons' places inside buttons of known sizes are not asked again.
  EXPECT_EQ(client_->callCount() - before, 1u + 2u * 5u);
}

// Each button's icon as drawn: measured below the first button of each size (the app buttons,
// then the taller toggle, whose icon sits lower), the padded box and the dot not taken for it,
// and the same place given to every other button of that size.
TEST_F(AtspiBus, TheIconIsMeasuredOncePerButtonSize) {
  const DockClient::ReadResult r = read();
  ASSERT_EQ(r.kind, Kind::Buttons);
  ASSERT_EQ(r.buttons.size(), 4u);
  EXPECT_EQ(r.buttons[0].icon, QRect(106, 824, 48, 48));
  EXPECT_EQ(r.buttons[2].icon, QRect(234, 824, 48, 48));
  EXPECT_EQ(r.buttons[3].icon, QRect(298, 824, 48, 48));
  // The shell's toggles, the dock, and one button of each of the two sizes.
  EXPECT_EQ(shell_.matchCalls, 1 + 2 + 1 + 2);
}

TEST_F(AtspiBus, DamagedButtonsAreDroppedAndHugeDocksRefused) {
  shell_.mode = Mode::OneGone;
  DockClient::ReadResult r = read();
  ASSERT_EQ(r.kind, Kind::Buttons);
  EXPECT_EQ(r.buttons.size(), 3u);
  EXPECT_EQ(r.buttons[1].name, QStringLiteral("App 2"));

  shell_.mode = Mode::ExtentsOfDoubles;
  r = read();
  ASSERT_EQ(r.kind, Kind::Buttons);
  EXPECT_EQ(r.buttons.front().name, QStringLiteral("App 1"));

  shell_.mode = Mode::TenThousand;
  EXPECT_EQ(read().kind, Kind::Failed);
  // The dock is looked for again, and found once it is sane.
  shell_.mode = Mode::Good;
  EXPECT_EQ(read().buttons.size(), 4u);
}

TEST_F(AtspiBus, AShellThatHangsCostsOneBudgetAndNeverTheEventLoop) {
  ASSERT_EQ(read().kind, Kind::Buttons);
  shell_.mode = Mode::Silent;
  QElapsedTimer took;
  took.start();
  int ticks = 0;
  EXPECT_EQ(read(300, &ticks).kind, Kind::OverBudget);
  EXPECT_LT(took.elapsed(), 2000);
  EXPECT_GT(ticks, 5);  // the loop ran all along
  shell_.mode = Mode::Good;
  EXPECT_EQ(read().buttons.size(), 4u);
}

// A toolkit without Collection, as Qt's bridge answers: GetChildren, GetRole and GetState only.
// /root holds a window /win, whose panel /panel holds /b0, a box /box (/b1, /b2 inside) and /b3,
// and lists /win again (a tree that loops); a hidden panel /hidden holds /b9. With `deep`, the
// panel also holds a chain of boxes /d0, /d1, ... deeper than any dock.
class FakeQtApp : public QDBusVirtualObject {
 public:
  enum class Mode { Good, LastButtonGone, Deep, Silent } mode = Mode::Good;
  QString self;
  QStringList childrenAsked;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (mode == Mode::Silent) return true;
    const QString path = m.path().section(QLatin1Char('/'), -1);
    QDBusMessage reply = m.createReply();
    if (m.member() == QLatin1String("GetChildren")) {
      childrenAsked << path;
      QList<Ref> refs;
      for (const QString& child : childrenOf(path)) refs << ref(child);
      reply << QVariant::fromValue(refs);
    } else if (m.member() == QLatin1String("GetRole")) {
      if (mode == Mode::LastButtonGone && path == "b3")
        reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), {});
      else
        reply << uint(path.size() == 2 && path[0] == 'b' ? Atspi::kRolePushButton : 39);
    } else if (m.member() == QLatin1String("GetState")) {
      const uint showing = path == "hidden" ? 0u : 1u << Atspi::kStateShowing;
      reply << QVariant::fromValue(QList<uint>{showing, 0u});
    } else {
      return false;
    }
    bus.send(reply);
    return true;
  }

 private:
  Ref ref(const QString& name) const {
    return {self, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") + name)};
  }
  QStringList childrenOf(const QString& path) const {
    if (path == "root") return {"win"};
    if (path == "win") return {"panel", "hidden"};
    if (path == "panel")
      return mode == Mode::Deep ? QStringList{"b0", "box", "b3", "win", "d0"}
                                : QStringList{"b0", "box", "b3", "win"};
    if (path == "box") return {"b1", "b2"};
    if (path == "hidden") return {"b9"};
    if (path.startsWith('d')) return {QStringLiteral("d%1").arg(path.mid(1).toInt() + 1)};
    return {};
  }
};

class AtspiWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    appBus_.emplace(QDBusConnection::connectToBus(bus_.address(), QStringLiteral("fake-qt")));
    app_.self = appBus_->baseService();
    ASSERT_TRUE(appBus_->registerVirtualObject(QStringLiteral("/org/a11y/atspi/accessible"), &app_,
                                               QDBusConnection::SubPath));
    walk_.emplace(DockClient::connectTo(bus_.address()));
  }
  void TearDown() override {
    walk_.reset();
    appBus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-qt"));
  }
  Atspi::ChildrenWalk::Result walk(int budgetMs = 2000) {
    std::optional<Atspi::ChildrenWalk::Result> result;
    walk_->start({app_.self, QStringLiteral("/org/a11y/atspi/accessible/root")},
                 {Atspi::kRolePushButton}, budgetMs,
                 [&result](Atspi::ChildrenWalk::Result r) { result = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
    return result.value_or(Atspi::ChildrenWalk::Result{});
  }
  static QStringList names(const Atspi::ChildrenWalk::Result& r) {
    QStringList out;
    for (const Atspi::ObjectRef& ref : r.found) out << ref.path.section(QLatin1Char('/'), -1);
    return out;
  }

  PrivateBus bus_;
  std::optional<QDBusConnection> appBus_;
  FakeQtApp app_;
  std::optional<Atspi::ChildrenWalk> walk_;
};

using WalkKind = Atspi::ChildrenWalk::Result::Kind;

TEST_F(AtspiWalk, FindsTheShowingButtonsInTheTreesOrderAndNeverEntersAHiddenPanel) {
  const Atspi::ChildrenWalk::Result r = walk();
  ASSERT_EQ(r.kind, WalkKind::Found);
  // Depth first, as GetMatches orders them: the box's buttons before the one after the box.
  EXPECT_EQ(names(r), (QStringList{"b0", "b1", "b2", "b3"}));
  EXPECT_FALSE(app_.childrenAsked.contains("hidden"));
  // The window listed again below its panel is not walked twice.
  EXPECT_EQ(app_.childrenAsked.count("win"), 1);
}

TEST_F(AtspiWalk, AnObjectGoneIsLeftOutWhileTreesTooDeepOrSilentEndTheWalk) {
  struct Case {
    FakeQtApp::Mode mode;
    WalkKind kind;
    QStringList found;
  };
  const Case cases[] = {
      {FakeQtApp::Mode::LastButtonGone, WalkKind::Found, {"b0", "b1", "b2"}},
      {FakeQtApp::Mode::Deep, WalkKind::Failed, {}},
      {FakeQtApp::Mode::Silent, WalkKind::OverBudget, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    app_.mode = c.mode;
    QElapsedTimer took;
    took.start();
    // A short budget for the one that hangs; the deep one must fail by its depth, not its time.
    const Atspi::ChildrenWalk::Result r = walk(c.kind == WalkKind::OverBudget ? 300 : 5000);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(names(r), c.found);
    EXPECT_LT(took.elapsed(), 5000);
  }
  // The next walk of a sane tree finds it all again.
  app_.mode = FakeQtApp::Mode::Good;
  EXPECT_EQ(names(walk()), (QStringList{"b0", "b1", "b2", "b3"}));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

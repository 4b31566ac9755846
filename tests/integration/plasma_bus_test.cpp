// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The Plasma host against a stand-in plasmashell on a private bus that serves as the session bus
// and the accessibility bus at once: the bus's launcher, the registry and plasmashell's tree as
// Qt's bridge exports it (no Collection: a GetChildren walk from the application down to the
// panel's frame and its push buttons), and the launchers in an appletsrc of the test's own. Bad
// input from each side: a tree without a task manager, a launchers list that does not match the
// buttons, a plasmashell on the session bus but silent on the accessibility bus, and one that
// hangs, during which the event loop goes on and the lines already read stay.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/plasma/plasma_host.h"
#include "private_bus.h"

using namespace kestrelle;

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

// plasmashell's tree as Qt 5.15's bridge exports it at a 44-pixel bottom panel: /root (the
// registry's root and the application's), /app below it, the desktop's frame /desk and the
// panel's frame /panel, under which the launcher menu /menu, the task manager's cells /b0.. and
// the tray's two icons /t0 /t1 stand side by side.
class FakePlasma : public QDBusVirtualObject {
 public:
  enum class Mode { Good, NoTaskManager, NotExported, Silent };
  Mode mode = Mode::Good;
  QStringList cells = {"Test Red", "Test Green", "Test Blue"};
  QString self;
  QString address;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.path() == QLatin1String("/org/a11y/bus")) {
      bus.send(m.createReply(address));
      return true;
    }
    if (mode == Mode::Silent) return true;
    const QString path = m.path().section(QLatin1Char('/'), -1);
    const QString member = m.member();
    QDBusMessage reply = m.createReply();
    if (member == QLatin1String("GetChildren")) {
      reply << QVariant::fromValue(children(path));
    } else if (member == QLatin1String("GetRole")) {
      reply << uint(path == "app" ? 75 : path == "desk" || path == "panel" ? 23 : 43);
    } else if (member == QLatin1String("GetState")) {
      reply << QVariant::fromValue(QList<uint>{1u << 25, 0u});
    } else if (member == QLatin1String("Get") && m.arguments().value(1) == "Name") {
      reply << QVariant::fromValue(QDBusVariant(nameOf(path)));
    } else if (member == QLatin1String("Get") && m.arguments().value(1) == "Description") {
      const bool cell = path.startsWith('b');
      reply << QVariant::fromValue(QDBusVariant(cell ? "Launch " + nameOf(path) : QString()));
    } else if (member == QLatin1String("GetExtents")) {
      reply << QVariant::fromValue(box(path));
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
  QList<Ref> children(const QString& path) const {
    if (path == "root") return mode == Mode::NotExported ? QList<Ref>{} : QList<Ref>{ref("app")};
    if (path == "app") return {ref("desk"), ref("panel")};
    if (path != "panel") return {};
    QList<Ref> out{ref("menu")};
    if (mode != Mode::NoTaskManager)
      for (int i = 0; i < cells.size(); ++i) out << ref(QStringLiteral("b%1").arg(i));
    out << ref("t0") << ref("t1");
    return out;
  }
  QString nameOf(const QString& path) const {
    if (path == "root" || path == "app") return QStringLiteral("plasmashell");
    if (path == "menu") return QStringLiteral("Application Launcher");
    if (path.startsWith('t')) return QStringLiteral("Tray ") + path.mid(1);
    if (path.startsWith('b')) return cells.value(path.mid(1).toInt());
    return {};
  }
  Box box(const QString& path) const {
    if (path == "desk") return {0, 0, 1440, 900};
    if (path == "panel") return {0, 856, 1440, 44};
    if (path == "menu") return {0, 856, 44, 44};
    if (path.startsWith('t')) return {1300 + 30 * path.mid(1).toInt(), 863, 30, 30};
    return {48 + 52 * path.mid(1).toInt(), 856, 52, 44};
  }
};

class PlasmaBus : public ::testing::Test {
 protected:
  void SetUp() override {
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    qDBusRegisterMetaType<Box>();
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    for (const char* app : {"red", "green", "blue"}) {
      QFile entry(dir_.path() + QStringLiteral("/test-%1.desktop").arg(app));
      ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
      QString name = QString::fromLatin1(app);
      name[0] = name[0].toUpper();
      entry.write(("[Desktop Entry]\nType=Application\nName=Test " + name + "\n").toUtf8());
    }
    writeLaunchers({"red", "green", "blue"});
    fakeBus_.emplace(QDBusConnection::connectToBus(bus_.address(), QStringLiteral("fake-plasma")));
    shell_.self = fakeBus_->baseService();
    shell_.address = bus_.address();
    ASSERT_TRUE(fakeBus_->registerVirtualObject(QStringLiteral("/org/a11y/atspi/accessible"),
                                                &shell_, QDBusConnection::SubPath));
    ASSERT_TRUE(fakeBus_->registerVirtualObject(QStringLiteral("/org/a11y/bus"), &shell_));
    for (const char* name : {"org.a11y.atspi.Registry", "org.a11y.Bus", "org.kde.plasmashell"})
      ASSERT_TRUE(fakeBus_->registerService(QString::fromLatin1(name)));
  }
  void TearDown() override {
    host_.reset();
    fakeBus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-plasma"));
    QDBusConnection::disconnectFromBus(QStringLiteral("host-session"));
  }
  void writeLaunchers(const QStringList& apps) {
    QStringList urls;
    for (const QString& app : apps) urls << "file://" + file(app);
    // As KConfig saves it: a new file renamed into the old one's place.
    QSaveFile rc(appletsrc());
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(("[Containments][1]\nlocation=4\n\n[Containments][1][Applets][2]\n"
              "plugin=org.kde.plasma.icontasks\n\n"
              "[Containments][1][Applets][2][Configuration][General]\nlaunchers=" +
              urls.join(',') + "\n")
                 .toUtf8());
    ASSERT_TRUE(rc.commit());
  }
  QString appletsrc() const { return dir_.path() + "/appletsrc"; }
  QString file(const QString& app) const {
    return dir_.path() + QStringLiteral("/test-%1.desktop").arg(app);
  }
  Plasma::Host& host() {
    if (!host_) {
      Plasma::Host::Options options;
      options.appletsrc = appletsrc();
      host_ = std::make_unique<Plasma::Host>(
          QDBusConnection::connectToBus(bus_.address(), QStringLiteral("host-session")), options);
    }
    return *host_;
  }
  // Asks for the items as the controller does (a read starts when one is due) until `done`.
  bool until(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(
        [&] {
          host().items();
          return done();
        },
        ms);
  }
  QStringList keys() {
    QStringList out;
    for (const DockItem& item : host().items().value_or(std::vector<DockItem>{})) out << item.key;
    return out;
  }

  PrivateBus bus_;
  QTemporaryDir dir_;
  std::optional<QDBusConnection> fakeBus_;
  FakePlasma shell_;
  std::unique_ptr<Plasma::Host> host_;
};

TEST_F(PlasmaBus, TheTaskManagersCellsKeyedByTheirLaunchersFiles) {
  const QStringList expected = {file("red"), file("green"), file("blue")};
  ASSERT_TRUE(until([&] { return keys() == expected; })) << keys().join(',').toStdString();
  const std::vector<DockItem> items = *host().items();
  EXPECT_EQ(items[0].frame, QRectF(52, 856, 44, 44));
  EXPECT_EQ(host().unreadableReason(), QString());
  std::printf("a read of the panel: %llu calls, %lld ms\n",
              static_cast<unsigned long long>(host().callCount()),
              static_cast<long long>(host().lastReadMs()));
}

// A list that names the apps in another order than the panel shows them (saved before the drag
// showed, or edited by hand): each cell keyed by the app it is named after, never by its slot.
// A rewrite of the file (renamed into place, as Plasma saves it) is heard and read again.
TEST_F(PlasmaBus, ALaunchersListThatDoesNotMatchTheButtonsKeysByName) {
  writeLaunchers({"blue", "red", "green"});
  const QStringList expected = {file("red"), file("green"), file("blue")};
  ASSERT_TRUE(until([&] { return keys() == expected; })) << keys().join(',').toStdString();
  // A pinned app that runs is named after its window: only its slot tells which app it is, and
  // the slot counts once the list matches again, as it does after the file is saved anew.
  shell_.cells = {"Test Red", "Inbox - Mail", "Test Blue"};
  host().windowMoved();
  ASSERT_TRUE(until([&] { return keys().size() == 3 && keys()[1] == "title:Inbox - Mail"; }))
      << keys().join(',').toStdString();
  writeLaunchers({"red", "green", "blue"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return keys() == expected; }, 5000))
      << keys().join(',').toStdString();
}

// A tree without a task manager (the tray's equal icons are none), and a plasmashell on the
// session bus whose tree is empty on the accessibility bus: no dock, and the reason in the user's
// words.
TEST_F(PlasmaBus, NoTaskManagerOrNoTreeIsNoDockAndSaysWhy) {
  shell_.mode = FakePlasma::Mode::NoTaskManager;
  QSignalSpy changed(&host(), &DockHost::changed);
  ASSERT_TRUE(until([&] { return !host().unreadableReason().isEmpty(); }));
  EXPECT_EQ(host().items(), std::nullopt);
  EXPECT_TRUE(host().unreadableReason().contains("Task Manager"))
      << host().unreadableReason().toStdString();
  EXPECT_GE(changed.count(), 1);

  shell_.mode = FakePlasma::Mode::NotExported;
  host().windowMoved();
  ASSERT_TRUE(until([&] { return host().unreadableReason().contains("QT_LINUX_ACCESSIBILITY"); }))
      << host().unreadableReason().toStdString();
  EXPECT_EQ(host().items(), std::nullopt);

  shell_.mode = FakePlasma::Mode::Good;
  host().windowMoved();
  ASSERT_TRUE(until([&] { return keys().size() == 3; }));
  EXPECT_EQ(host().unreadableReason(), QString());
}

// plasmashell stops answering: asking for the items never waits, the event loop runs on, the
// lines read before stay, and once it answers again the next change is read.
TEST_F(PlasmaBus, APlasmashellThatHangsNeverHoldsTheEventLoop) {
  ASSERT_TRUE(until([&] { return keys().size() == 3; }));
  shell_.mode = FakePlasma::Mode::Silent;
  host().windowMoved();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(10);
  // Past the first read's budget of a second, and the next one's.
  QTest::qWait(2500);
  host().items();
  tick.stop();
  EXPECT_GT(ticks, 100);
  EXPECT_EQ(keys().size(), 3);

  shell_.mode = FakePlasma::Mode::Good;
  shell_.cells = {"Test Red", "Test Green"};
  host().windowMoved();
  EXPECT_TRUE(until([&] { return keys().size() == 2; }, 40000)) << keys().join(',').toStdString();
}

// Every Plasma panel is plasmashell's: the window followed is one on an edge where the appletsrc
// has a task manager, told as the host is made, before any read of the bus.
TEST_F(PlasmaBus, ThePanelWindowFollowedIsTheTaskManagers) {
  Plasma::Host::Options options;
  options.appletsrc = appletsrc();
  options.windowEdge = [](quint64 window) -> std::optional<Plasma::Edge> {
    if (window == 1) return Plasma::Edge::Bottom;
    if (window == 2) return Plasma::Edge::Top;
    return std::nullopt;
  };
  const QDBusConnection session =
      QDBusConnection::connectToBus(bus_.address(), QStringLiteral("host-session"));
  {
    Plasma::Host host(session, options);
    const DockWindow window = host.traits().window;
    EXPECT_EQ(window.windowClass, QByteArray("plasmashell"));
    ASSERT_TRUE(window.accepts);
    EXPECT_TRUE(window.accepts(1));
    EXPECT_FALSE(window.accepts(2));
    // A window the window system cannot place is not refused.
    EXPECT_TRUE(window.accepts(3));
  }
  // With no task manager in the appletsrc, any panel will do.
  QFile::remove(appletsrc());
  Plasma::Host host(session, options);
  EXPECT_TRUE(host.traits().window.accepts(2));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The task managers' sort and undo against a real plasmashell on a private Xvfb, session bus and
// home the test starts itself; and the answers a real one gives seldom (a refusal, none at all)
// from a stand-in on a bus of its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "dock/plasma_sort.h"
#include "platform/plasma/plasma_access.h"
#include "platform/plasma/plasma_arranger.h"
#include "platform/plasma/plasma_script.h"
#include "private_bus.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace kestrelle::Plasma;

namespace {

// Waits, the event loop running, until the arranger settles or the time is up.
std::optional<DockArranger::Outcome> settled(DockArranger& arranger, bool undo, int ms = 15000) {
  // Filled in by the handler below. If it is still empty when the time runs out, the caller gets
  // nullopt, which the tests take as a failure apart from a refusal.
  std::optional<DockArranger::Outcome> out;
  // Installed before the sort or undo begins, so an outcome that arrives early still finds its
  // handler.
  arranger.whenSettled([&out](const DockArranger::Outcome& o) { out = o; });
  const DockArranger::Outcome first = undo ? arranger.undo() : arranger.sort(48);
  // An outcome that is not pending is final already, so it is returned without waiting for the
  // handler.
  if (!first.pending) return first;
  QElapsedTimer t;
  t.start();
  while (!out && t.elapsed() < ms) QTest::qWait(10);
  return out;
}

// Reads the launcher lists by running the read script in the shell and parsing its text. A missing
// answer, or one of a kind other than Answered, gives nullopt. An empty list is something else:
// the shell answered but has no task manager to show yet.
std::optional<QList<PlasmaSort::Applet>> readLists(Script::Client& client) {
  std::optional<Script::Answer> answer;
  // The script's limit of 3000 is shorter than the 5000 ms the loop below waits, so the client has
  // time to report a timeout while this function is still there to receive it.
  client.evaluate(Script::readScript(), 3000, [&answer](const Script::Answer& a) { answer = a; });
  QElapsedTimer t;
  t.start();
  while (!answer && t.elapsed() < 5000) QTest::qWait(5);
  if (!answer || answer->kind != Script::Answer::Kind::Answered) return std::nullopt;
  return Script::parseRead(answer->text);
}

// Starts Xvfb on a display number of its own choosing and returns that number, or nullopt if none
// arrives. With -displayfd the server writes the number to the pipe once it is ready for clients,
// so no fixed display has to be free and no retry loop is needed.
std::optional<int> startXvfb(QProcess& xvfb) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  xvfb.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0", "1280x800x24",
                      "-nolisten", "tcp"});
  ::close(fds[1]);
  // One byte more than the read below may fill, so the text always ends in a zero for atoi: "99"
  // and a newline give 99.
  char buffer[16] = {};
  // Once the parent has closed its write end, an Xvfb that exits early closes the last one. The
  // poll then returns at once and the read gives 0 bytes, which counts as not ready, instead of
  // using up the ten seconds.
  pollfd p{fds[0], POLLIN, 0};
  const bool ready = ::poll(&p, 1, 10000) > 0 && ::read(fds[0], buffer, sizeof buffer - 1) > 0;
  ::close(fds[0]);
  if (!ready) return std::nullopt;
  return std::atoi(buffer);
}

// The bus's UpdateActivationEnvironment takes a map of string to string. A QVariantMap would be
// sent as string to variant, a different D-Bus signature, so the values are converted first.
QMap<QString, QString> toStringMap(const QVariantMap& map) {
  QMap<QString, QString> out;
  for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(it.key(), it.value().toString());
  return out;
}

// plasmashell with a home, a display and a session bus of its own, and four apps of three
// categories pinned to its task manager.
class Shell {
 public:
  // Each early return leaves shell_ unstarted. client() sees that and returns null, and the tests
  // then skip instead of failing.
  Shell() {
    if (QStandardPaths::findExecutable("plasmashell").isEmpty()) return;
    display_ = startXvfb(xvfb_);
    if (!display_ || bus_.address().isEmpty()) return;
    const QString home = dir_.path();
    // File name and category in one string, split at the space: "red Graphics" becomes
    // test-red.desktop with Categories=Graphics. Two apps share Graphics, so the sort test can
    // also check the order within a category.
    for (const char* name :
         {"red Graphics", "blue Development", "green Graphics", "yellow Office"}) {
      const QStringList parts = QString::fromLatin1(name).split(' ');
      QDir().mkpath(home + "/.local/share/applications");
      QFile f(home + "/.local/share/applications/test-" + parts[0] + ".desktop");
      if (f.open(QIODevice::WriteOnly))
        f.write(("[Desktop Entry]\nType=Application\nName=Test " + parts[0] +
                 "\nExec=sleep 1000\nCategories=" + parts[1] + ";\n")
                    .toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    QDir().mkpath(home + "/runtime");
    // The XDG base directory rules require the runtime directory to be open to its owner alone
    // (mode 0700), and mkpath leaves the mode to the umask.
    QFile::setPermissions(home + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("DISPLAY", ':' + QString::number(*display_));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // A platform theme named in the developer's own session would otherwise be carried into the
    // test's shell.
    env.remove("QT_QPA_PLATFORMTHEME");
    shell_.setProcessEnvironment(env);
    // The services plasmashell starts through the bus (the activity manager, without which it
    // loads no panel) take the bus's environment: the same display and home.
    QVariantMap activation;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM"})
      activation.insert(name, env.value(name));
    QDBusMessage update =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    // The map type has to be known to Qt D-Bus before the message is sent, or its argument cannot
    // be marshalled.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    update << QVariant::fromValue(toStringMap(activation));
    // A blocking call, so the bus has the new environment before plasmashell starts and makes it
    // launch services.
    QDBusConnection::connectToBus(bus_.address(), "plasma-setup").call(update, QDBus::Block, 5000);
    QDBusConnection::disconnectFromBus("plasma-setup");
    // plasmashell tells the splash screen of its progress; with no session around it, the bus
    // would start a waiter for the splash's name that outlives the test by a minute.
    QDBusConnection::connectToBus(bus_.address(), "plasma-splash")
        .registerService("org.kde.KSplash");
    // The output is dropped, while errors go to a log in the temporary home, which is removed
    // along with it.
    shell_.setStandardOutputFile(QProcess::nullDevice());
    shell_.setStandardErrorFile(home + "/plasmashell.log");
    shell_.start("plasmashell", {});
  }
  // Ends things in the reverse order of their start: the client before its connection is closed,
  // and plasmashell before the X server it draws on. Each process gets SIGTERM and five seconds,
  // then SIGKILL.
  ~Shell() {
    // A plasmashell started again by the access test is no child of ours: ended by its pid.
    if (restartedPid_ > 0) ::kill(pid_t(restartedPid_), SIGTERM);
    client_.reset();
    QDBusConnection::disconnectFromBus("plasma-test");
    QDBusConnection::disconnectFromBus("plasma-splash");
    for (QProcess* p : {&shell_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(2000);
    }
  }
  // The client once plasmashell shows a task manager; null when it never does.
  Script::Client* client() {
    if (client_) return client_.get();
    // One attempt for the whole program: after a failure the later tests skip at once instead of
    // waiting another minute each.
    if (tried_ || shell_.state() == QProcess::NotRunning) return nullptr;
    tried_ = true;
    client_ = std::make_unique<Script::Client>(
        QDBusConnection::connectToBus(bus_.address(), "plasma-test"));
    QElapsedTimer t;
    t.start();
    // plasmashell answers scripts before its panel is loaded, so an empty list means try again, as
    // does no answer. A single read can take five seconds, so the wait may run somewhat past the
    // minute.
    while (t.elapsed() < 60000) {
      const std::optional<QList<PlasmaSort::Applet>> lists = readLists(*client_);
      if (lists && !lists->isEmpty()) return client_.get();
      QTest::qWait(250);
    }
    // With the client gone and tried_ set, later calls return null.
    client_.reset();
    return nullptr;
  }
  // Writes the lists as a user's drag would have them, through plasmashell itself.
  bool pin(const PlasmaSort::Applet& applet, const QStringList& launchers) {
    // Needs a client() that has returned non-null. The applet must carry the launchers as last
    // read, because the write script refuses a list that has changed since.
    std::optional<Script::Answer> answer;
    client_->evaluate(*Script::writeScript({{applet, launchers}}), 3000,
                      [&answer](const Script::Answer& a) { answer = a; });
    while (!answer) QTest::qWait(5);
    return answer->kind == Script::Answer::Kind::Answered;
  }
  QString appletsrc() const {
    return dir_.path() + "/.config/plasma-org.kde.plasma.desktop-appletsrc";
  }
  QString applications() const { return dir_.path() + "/.local/share/applications"; }
  QString home() const { return dir_.path(); }
  QProcessEnvironment environment() const { return shell_.processEnvironment(); }
  // Looks up by name the connection that client() opened, so it is usable only after client() has
  // succeeded.
  QDBusConnection bus() const { return QDBusConnection("plasma-test"); }
  // The process started by the constructor, or 0 when that one is no longer running. A plasmashell
  // restarted by the access test has another pid.
  qint64 firstPid() const { return shell_.processId(); }
  void restartedAs(qint64 pid) { restartedPid_ = pid; }

 private:
  // Declared first and so destroyed last, after the processes and the client whose files lie in
  // it.
  QTemporaryDir dir_;
  QProcess xvfb_;
  std::optional<int> display_;
  PrivateBus bus_;
  QProcess shell_;
  std::unique_ptr<Script::Client> client_;
  bool tried_ = false;
  // Stays 0 while there is no restarted shell. The destructor's test for more than 0 matters,
  // because kill() with pid 0 signals the test's own process group.
  qint64 restartedPid_ = 0;
};

// Started at the first test that needs it (each test may run in a process of its own), ended
// before the program ends.
std::unique_ptr<Shell> theShell;
// Never null, even where plasmashell could not be started: whether it can be used is told by
// client().
Shell* realShell() {
  if (!theShell) theShell = std::make_unique<Shell>();
  return theShell.get();
}

// Turns short names into launcher entries as the task manager lists them: "red" becomes
// "applications:test-red.desktop".
QStringList apps(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out.append("applications:test-" + n + ".desktop");
  return out;
}

}  // namespace

// Pins a known list, sorts it, and checks the result in the shell, in the preferences and in the
// saved file; then undoes the sort and compares with the list read before it.
TEST(PlasmaShell, SortThenUndoPutsBackTheExactList) {
  Shell* shell = realShell();
  Script::Client* client = shell->client();
  if (!client) GTEST_SKIP() << "plasmashell is not installed or did not start";
  TempEnv env;
  std::optional<QList<PlasmaSort::Applet>> lists = readLists(*client);
  ASSERT_TRUE(lists && lists->size() == 1);
  const QStringList mine = apps({"red", "blue", "green", "yellow"}) << "preferred://browser";
  ASSERT_TRUE(shell->pin(lists->at(0), mine));
  lists = readLists(*client);
  ASSERT_TRUE(lists);
  // Read back from the shell rather than built here, so the comparison after the undo covers the
  // whole applet and not just its launchers.
  const QList<PlasmaSort::Applet> before = *lists;
  ASSERT_EQ(before.at(0).launchers, mine);

  // The four desktop entries lie in the shell's private home, so the arranger is handed that
  // directory to find their categories in.
  Arranger arranger(Arranger::through(*client), shell->appletsrc(),
                    [shell] { return QStringList{shell->applications()}; });
  const std::optional<DockArranger::Outcome> sorted = settled(arranger, false);
  ASSERT_TRUE(sorted);
  EXPECT_TRUE(sorted->changed) << sorted->refusal.toStdString() << sorted->detail.toStdString();
  // Office, Graphics, Developer; the "preferred://" launcher keeps its place.
  lists = readLists(*client);
  ASSERT_TRUE(lists);
  // From red, blue, green, yellow: yellow is the one Office app, red and green are Graphics and
  // keep their order, blue is Development. The browser entry has no desktop file here and stays
  // fifth.
  EXPECT_EQ(lists->at(0).launchers,
            (apps({"yellow", "red", "green", "blue"}) << "preferred://browser"));
  // Three categories side by side have two boundaries between them, hence two stored entries.
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}).size(),
            2);
  // plasmashell saves what it shows.
  QElapsedTimer t;
  // The save comes some time after the change, so the file is read until it shows the new order.
  // Yellow directly before red can only come from the sort: the pinned list had red first and
  // yellow after green.
  t.start();
  QByteArray saved;
  while (t.elapsed() < 5000 && !saved.contains("applications:test-yellow.desktop,applications:"
                                               "test-red.desktop")) {
    QFile f(shell->appletsrc());
    saved = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QTest::qWait(50);
  }
  EXPECT_TRUE(saved.contains("applications:test-yellow.desktop,applications:test-red.desktop"));

  const std::optional<DockArranger::Outcome> undone = settled(arranger, true);
  ASSERT_TRUE(undone);
  EXPECT_TRUE(undone->changed) << undone->refusal.toStdString();
  // An unreadable list (nullopt) compares unequal to the saved one, so a failed read fails the
  // test too.
  EXPECT_EQ(readLists(*client), before);
  EXPECT_TRUE(
      Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}).isEmpty());
}

// The write script carries the list it expects to replace. When the shell holds another one, as
// after a user's drag between read and write, the answer is Refused and the list stays.
TEST(PlasmaShell, AListChangedBehindTheSortIsNotOverwritten) {
  Shell* shell = realShell();
  Script::Client* client = shell->client();
  if (!client) GTEST_SKIP() << "plasmashell is not installed or did not start";
  std::optional<QList<PlasmaSort::Applet>> lists = readLists(*client);
  ASSERT_TRUE(lists && lists->size() == 1);
  ASSERT_TRUE(shell->pin(lists->at(0), apps({"red", "blue"})));
  // The shell holds red, blue, while this copy claims blue, red, green. The write of green alone
  // is based on the copy and so must not go through.
  PlasmaSort::Applet stale = lists->at(0);
  stale.launchers = apps({"blue", "red", "green"});
  std::optional<Script::Answer> answer;
  client->evaluate(*Script::writeScript({{stale, apps({"green"})}}), 3000,
                   [&answer](const Script::Answer& a) { answer = a; });
  while (!answer) QTest::qWait(5);
  EXPECT_EQ(answer->kind, Script::Answer::Kind::Refused);
  EXPECT_EQ(readLists(*client)->at(0).launchers, apps({"red", "blue"}));
}

// Last of the real shell's tests: it ends the shell the others used.
TEST(PlasmaShell, TurningAccessOnRestartsTheShellWithTheVariable) {
  Shell* shell = realShell();
  Script::Client* client = shell->client();
  if (!client) GTEST_SKIP() << "plasmashell is not installed or did not start";
  // The tool carries Plasma's major version in its name, so either one will do.
  if (QStandardPaths::findExecutable("kquitapp5").isEmpty() &&
      QStandardPaths::findExecutable("kquitapp6").isEmpty())
    GTEST_SKIP() << "kquitapp5 is not installed";
  // Kestrelle runs in the user's session: the same home, display and bus as plasmashell.
  const QProcessEnvironment env = shell->environment();
  // qgetenv gives a null array for a variable that is unset and an empty one for a variable set to
  // nothing. The restore at the end relies on that difference to unset the former and put back the
  // latter.
  QHash<QString, QByteArray> saved;
  for (const QString& name : env.keys()) {
    saved.insert(name, qgetenv(name.toLocal8Bit()));
    qputenv(name.toLocal8Bit(), env.value(name).toLocal8Bit());
  }
  const QString envFile =
      shell->home() + "/.config/plasma-workspace/env/kestrelle-accessibility.sh";
  Access access(shell->bus(), envFile);
  QTest::qWait(300);
  EXPECT_FALSE(access.trusted()) << "plasmashell was started without the variable";
  std::optional<bool> took;
  // Connected before turnOn(), so the signal cannot come before there is a handler for it.
  QObject::connect(&access, &Access::settled, [&took](bool t) { took = t; });
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(access.turnOn());
  while (!took && t.elapsed() < 40000) QTest::qWait(20);
  const qint64 ms = t.elapsed();
  ASSERT_TRUE(took);
  EXPECT_TRUE(*took);
  EXPECT_TRUE(access.trusted());
  std::fprintf(stderr, "plasmashell restarted with the variable in %lld ms\n", ms);
  QFile file(envFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1\n"));
  // The new plasmashell is ended with the rest.
  QDBusMessage ask =
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID");
  // Asks the bus which process now owns plasmashell's name. The restarted one is not a child of
  // shell_, so this is the way to learn its pid for the destructor.
  ask << QString(Script::service);
  const QDBusMessage pid = shell->bus().call(ask, QDBus::Block, 3000);
  if (!pid.arguments().isEmpty() && pid.arguments().first().toLongLong() != shell->firstPid())
    shell->restartedAs(pid.arguments().first().toLongLong());
  for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
    if (it.value().isNull())
      qunsetenv(it.key().toLocal8Bit());
    else
      qputenv(it.key().toLocal8Bit(), it.value());
  }
}

namespace {

// org.kde.PlasmaShell as a shell that refuses every script, or takes them and never answers.
class FakeShell : public QDBusVirtualObject {
 public:
  // When true, a script call is accepted but gets no reply, so the caller waits until its own time
  // limit.
  bool hangs = false;
  int calls = 0;
  QString introspect(const QString&) const override { return {}; }
  // Returning false makes Qt answer that there is no such method. Returning true means the message
  // is taken care of, so with hangs set no reply goes out at all.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("evaluateScript")) return false;
    ++calls;
    if (!hangs)
      QDBusConnection(connection)
          .send(message.createErrorReply(QDBusError::Failed, "Error: ReferenceError"));
    return true;
  }
};

}  // namespace

// Runs the same sort against a shell that refuses and one that stays silent. Both must settle with
// a refusal of their own wording and leave the stored lines, the undo record and the backup as
// they were.
TEST(PlasmaFakeShell, ARefusalOrNoAnswerEndsTheSortWithNothingWritten) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty());
  TempEnv env;
  env.writeRawFile(env.root() + "/appletsrc", "[Containments]\n");
  FakeShell fake;
  QDBusConnection serving = QDBusConnection::connectToBus(bus.address(), "fake-plasma");
  // The object is registered before the name, so whoever finds the service also finds something
  // there to answer.
  ASSERT_TRUE(serving.registerVirtualObject(Script::path, &fake));
  ASSERT_TRUE(serving.registerService(Script::service));
  Script::Client client(QDBusConnection::connectToBus(bus.address(), "fake-plasma-client"));
  // A line stored beforehand, to show that a sort that fails does not replace or clear it.
  Preferences::standard().setObject(kDefaultsKey, QStringList{"/a/line"});
  for (const bool hangs : {false, true}) {
    SCOPED_TRACE(hangs ? "hangs" : "refuses");
    fake.hangs = hangs;
    // A new arranger for each round, so nothing it holds from the refusal reaches the silent case.
    Arranger arranger(Arranger::through(client), env.root() + "/appletsrc");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    const std::optional<DockArranger::Outcome> outcome = settled(arranger, false);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->changed);
    EXPECT_EQ(outcome->refusal,
              hangs ? "Plasma did not answer" : "Couldn't read Plasma's task manager");
    // The event loop went on while the shell said nothing.
    if (hangs) {
      // The timer fires every 50 ms, so the budget holds budgetMs / 50 ticks at best: 80 for a
      // budget of 4000. Half of that, 40, leaves room for a slow machine, while a blocked event
      // loop would count next to none.
      EXPECT_GT(ticks, Arranger::budgetMs / 50 / 2);
    }
    EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey), QStringList{"/a/line"});
    EXPECT_FALSE(Preferences::standard().objectForKey(PlasmaSort::undoKey).isValid());
    EXPECT_FALSE(QFile::exists(Arranger::backupPath()));
  }
  serving.unregisterService(Script::service);
  QDBusConnection::disconnectFromBus("fake-plasma");
  QDBusConnection::disconnectFromBus("fake-plasma-client");
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  // Listing runs no test body, so no shell has been started that would need ending.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const int result = RUN_ALL_TESTS();
  // Done while the QCoreApplication still exists. As a global, the shell would otherwise be
  // destroyed after main returns, when the application its processes and D-Bus connections depend
  // on is gone.
  theShell.reset();
  return result;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Cinnamon's pinned apps sorted and put back through the real shell: Cinnamon 5.6 on a private
// Xvfb with its own session bus, home and folders, started once for every case. What the shell
// holds is read back with Eval as the test's own look; the applet's file and Kestrelle's settings
// as the files on disk. A stand-in for org.Cinnamon on a bus of its own refuses or never answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/cinnamon/cinnamon_arranger.h"
#include "platform/cinnamon/cinnamon_pinned_file.h"
#include "platform/cinnamon/cinnamon_pinned_store.h"
#include "private_bus.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"

using namespace kestrelle;
using namespace kestrelle::Cinnamon;

namespace {

// Six apps in four of the sort's groups, pinned in an order the sort changes.
const QStringList kPinned{"kx-term.desktop", "kx-web.desktop",  "kx-edit.desktop",
                          "kx-mail.desktop", "kx-calc.desktop", "kx-paint.desktop"};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The shell on its display and buses, the folders it and Kestrelle share.
class CinnamonSession {
 public:
  // The folders under `root`, set in this process's environment before anything of GLib's
  // reads them: GLib keeps the config and runtime folders it found first.
  static void useFolders(const QString& root) {
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/home/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/home/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/home/.cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
    qunsetenv("XDG_DATA_DIRS");
  }
  explicit CinnamonSession(const QString& root) : root_(root) {}

  bool start(QString* why) {
    if (QStandardPaths::findExecutable("cinnamon").isEmpty()) return fail(why, "not installed");
    home_ = root_ + "/home";
    for (const char* d : {"/home/.config", "/home/.local/share/applications", "/runtime"})
      QDir().mkpath(root_ + d);
    QFile::setPermissions(root_ + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const auto& [id, categories] :
         std::vector<std::pair<QString, QByteArray>>{{"term", "System;TerminalEmulator;"},
                                                     {"web", "Network;WebBrowser;"},
                                                     {"edit", "Utility;TextEditor;"},
                                                     {"mail", "Network;Email;"},
                                                     {"calc", "Utility;Calculator;"},
                                                     {"paint", "Graphics;RasterGraphics;"}}) {
      QFile f(home_ + "/.local/share/applications/kx-" + id + ".desktop");
      if (!f.open(QIODevice::WriteOnly)) return fail(why, "no desktop entry");
      f.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
              "\nExec=/bin/true\nIcon=applications-other\nCategories=" + categories + "\n");
    }
    session_ = std::make_unique<PrivateBus>();
    system_ = std::make_unique<PrivateBus>();
    if (session_->address().isEmpty() || system_->address().isEmpty()) return fail(why, "no bus");

    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1440x900x24", "+extension", "GLX",
                         "-nolisten", "tcp"});
    if (!xvfb_.waitForStarted(5000)) return fail(why, "no Xvfb");
    while (!xvfb_.canReadLine() && xvfb_.waitForReadyRead(10000)) {
    }
    const QString display = QString::fromLatin1(xvfb_.readLine()).trimmed();
    if (display.isEmpty()) return fail(why, "Xvfb named no display");

    // Kestrelle's side of the test shares the folders (useFolders): its settings, its data
    // folder, the applet's file, Cinnamon's settings in dconf.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + display);
    env.insert("DBUS_SESSION_BUS_ADDRESS", session_->address());
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", system_->address());

    shell_.setProcessEnvironment(env);
    shell_.setStandardOutputFile(root_ + "/cinnamon.log");
    shell_.setStandardErrorFile(root_ + "/cinnamon.log", QIODevice::Append);
    shell_.start("cinnamon", {"--replace"});
    if (!shell_.waitForStarted(5000)) return fail(why, "cinnamon did not start");
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(session_->address(), "cinnamon-test"));
    const bool up = QTest::qWaitFor(
        [&] {
          return eval(
                     "imports.ui.appletManager.getRunningInstancesForUuid("
                     "'grouped-window-list@cinnamon.org').length")
                         .value_or("0") != "0" &&
                 QFile::exists(file());
        },
        60000);
    if (!up) {
      *why = "the grouped window list did not come up (Eval: " +
             eval(
                 "imports.ui.appletManager.getRunningInstancesForUuid("
                 "'grouped-window-list@cinnamon.org').length")
                 .value_or("no answer") +
             ", file: " + file() + ")";
      return false;
    }
    return true;
  }

  ~CinnamonSession() {
    bus_.reset();
    for (QProcess* p : {&shell_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();  // its own pid
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(2000);
      }
    }
  }

  // The script's result when it ran, as JSON text.
  std::optional<QString> eval(const QString& script) const {
    if (!bus_) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.Cinnamon", "/org/Cinnamon", "org.Cinnamon", "Eval");
    call << script;
    const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
        !reply.arguments().at(0).toBool())
      return std::nullopt;
    return reply.arguments().at(1).toString();
  }
  static QStringList list(const std::optional<QString>& json) {
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.value_or("").toUtf8()).array())
      out.append(v.toString());
    return out;
  }
  // The pinned apps as the applet holds them in its settings, and as its buttons stand.
  QStringList setting() const {
    return list(
        eval("imports.ui.appletManager.getRunningInstancesForUuid("
             "'grouped-window-list@cinnamon.org')[0].settings.getValue('pinned-apps')"));
  }
  QStringList buttons() const {
    return list(
        eval("imports.ui.appletManager.getRunningInstancesForUuid("
             "'grouped-window-list@cinnamon.org')[0].getCurrentAppList().appList"
             ".filter((g) => g.groupState.isFavoriteApp).map((g) => g.groupState.appId)"));
  }
  // Pins the apps as the user would by dragging them: through the applet itself.
  bool pin(const QStringList& ids) const {
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson());
    return eval(
               "(function () { const a = imports.ui.appletManager.getRunningInstancesForUuid("
               "'grouped-window-list@cinnamon.org')[0]; a.settings.setValue('pinned-apps', " +
               literal + "); a.updateFavorites(); return true; })()")
        .has_value();
  }
  // Stops or resumes the shell's process (by its own pid): a shell too busy to answer.
  bool pause(bool paused) const {
    return shell_.processId() > 0 &&
           ::kill(pid_t(shell_.processId()), paused ? SIGSTOP : SIGCONT) == 0;
  }
  QString instance() const { return PinnedStore::enabledInstance().value_or("?"); }
  QString file() const { return PinnedFile::path(PinnedStore::enabledInstance().value_or("?")); }
  QDBusConnection bus() const { return *bus_; }
  QString sessionAddress() const { return session_->address(); }

 private:
  static bool fail(QString* why, const char* text) {
    *why = QString::fromLatin1(text);
    return false;
  }
  QString root_;
  QString home_;
  std::unique_ptr<PrivateBus> session_, system_;
  QProcess xvfb_, shell_;
  std::unique_ptr<QDBusConnection> bus_;
};

CinnamonSession* gSession = nullptr;
QString gWhyNot;

// What a sort or an undo ends with, once the shell has answered.
DockArranger::Outcome settled(Arranger& arranger, const DockArranger::Outcome& sent) {
  if (!sent.pending) return sent;
  std::optional<DockArranger::Outcome> end;
  arranger.whenSettled([&](const DockArranger::Outcome& o) { end = o; });
  if (!QTest::qWaitFor([&] { return end.has_value(); }, 10000)) return {.refusal = "no end"};
  return *end;
}

QByteArray kestrelleSettings() {
  Preferences::standard().synchronize();
  return readAll(Paths::preferencesDir() + '/' + Preferences::standard().name() + ".plist");
}

class CinnamonPinned : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gSession) GTEST_SKIP() << "Cinnamon does not run here: " << gWhyNot.toStdString();
    ASSERT_TRUE(gSession->pin(kPinned));
    ASSERT_TRUE(QTest::qWaitFor([] { return gSession->buttons() == kPinned; }, 5000));
    Preferences::standard().setObject(kDefaultsKey, QStringList{"/elsewhere/line"});
    Preferences::standard().removeObject(arranger_.undoKey());
    QFile::remove(Arranger::backupPath());
  }
  PinnedStore store_{gSession ? gSession->bus() : QDBusConnection::sessionBus()};
  Arranger arranger_{store_};
};

}  // namespace

TEST_F(CinnamonPinned, SortIsShownAndSavedAndUndoPutsBackTheExactList) {
  const QByteArray fileBefore = readAll(gSession->file());
  const DockArranger::Outcome sorted = settled(arranger_, arranger_.sort(48));
  ASSERT_TRUE(sorted.changed) << sorted.refusal.toStdString() << ": "
                              << sorted.detail.toStdString();
  const QStringList sortedList = gSession->setting();
  EXPECT_NE(sortedList, kPinned);
  EXPECT_TRUE(QTest::qWaitFor([&] { return gSession->buttons() == sortedList; }, 3000))
      << "the panel shows the new order at once";
  EXPECT_EQ(PinnedFile::read(gSession->file()).ids, sortedList) << "and the applet saved it";
  EXPECT_TRUE(QFile::exists(Arranger::backupPath()));
  EXPECT_TRUE(Preferences::standard().stringArrayForKey(kDefaultsKey)->size() > 1)
      << "lines between the groups";

  const DockArranger::Outcome undone = settled(arranger_, arranger_.undo());
  ASSERT_TRUE(undone.changed) << undone.refusal.toStdString();
  EXPECT_EQ(gSession->setting(), kPinned);
  EXPECT_TRUE(QTest::qWaitFor([] { return gSession->buttons() == kPinned; }, 3000));
  EXPECT_EQ(PinnedFile::read(gSession->file()).ids, kPinned);
  EXPECT_EQ(readAll(gSession->file()), fileBefore) << "the applet's whole file as it was";
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey),
            QStringList{"/elsewhere/line"});
}

TEST_F(CinnamonPinned, ADamagedFileIsRefusedAndNothingIsWritten) {
  const QByteArray good = readAll(gSession->file());
  const QByteArray damaged = good.left(good.size() / 2);
  {
    QFile f(gSession->file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
  }
  const QByteArray settingsBefore = kestrelleSettings();
  const DockArranger::Outcome outcome = arranger_.sort(48);
  EXPECT_FALSE(outcome.pending);
  EXPECT_FALSE(outcome.changed);
  EXPECT_TRUE(outcome.detail.contains(gSession->file())) << outcome.detail.toStdString();
  QTest::qWait(300);
  EXPECT_EQ(readAll(gSession->file()), damaged) << "the user's file is theirs to mend";
  EXPECT_EQ(gSession->setting(), kPinned);
  EXPECT_EQ(kestrelleSettings(), settingsBefore);
  EXPECT_FALSE(QFile::exists(Arranger::backupPath()));
  QFile f(gSession->file());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(good);
}

// The applet's folder read-only (a bind mount, as only root may make; root writes through mere
// permissions): the shell cannot save, puts its value back and says so.
TEST_F(CinnamonPinned, AFileTheShellCannotSaveLeavesTheListAsItWas) {
  const QByteArray dir = QFile::encodeName(PinnedFile::folder());
  if (::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mounts here (not root)";
  struct Unmount {
    QByteArray dir;
    ~Unmount() { ::umount(dir.constData()); }
  } unmount{dir};
  ASSERT_EQ(::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr),
            0);
  const QByteArray fileBefore = readAll(gSession->file());
  const QByteArray settingsBefore = kestrelleSettings();

  const DockArranger::Outcome outcome = settled(arranger_, arranger_.sort(48));
  EXPECT_FALSE(outcome.changed);
  EXPECT_TRUE(outcome.detail.contains("could not be written")) << outcome.detail.toStdString();
  EXPECT_EQ(gSession->setting(), kPinned) << "the shell's value put back";
  EXPECT_EQ(gSession->buttons(), kPinned);
  EXPECT_EQ(readAll(gSession->file()), fileBefore);
  EXPECT_EQ(kestrelleSettings(), settingsBefore);
  EXPECT_FALSE(QFile::exists(Arranger::backupPath()));
}

// A shell that stops answering while the write is on its way: the call gives up, and the script,
// run once the shell goes on, finds its deadline passed and changes nothing.
TEST_F(CinnamonPinned, AWriteTheShellRunsTooLateChangesNothing) {
  PinnedStore store(gSession->bus(), {}, /*timeoutMs=*/1000);
  Arranger arranger(store);
  const QByteArray fileBefore = readAll(gSession->file());
  const QByteArray settingsBefore = kestrelleSettings();
  ASSERT_TRUE(gSession->pause(true));
  const DockArranger::Outcome outcome = settled(arranger, arranger.sort(48));
  ASSERT_TRUE(gSession->pause(false));
  EXPECT_FALSE(outcome.changed);
  EXPECT_TRUE(outcome.detail.contains("in time")) << outcome.detail.toStdString();
  // The shell has run the script by the time it answers the next call.
  EXPECT_EQ(gSession->setting(), kPinned);
  EXPECT_EQ(gSession->buttons(), kPinned);
  EXPECT_EQ(readAll(gSession->file()), fileBefore);
  EXPECT_EQ(kestrelleSettings(), settingsBefore);
  EXPECT_FALSE(QFile::exists(Arranger::backupPath()));
}

namespace {

// org.Cinnamon as a shell that refuses every script, or never answers one.
class FakeShell : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.Cinnamon")

 public:
  bool answers = true;
  std::vector<QDBusMessage> held;

 public slots:
  bool Eval(const QString&, const QDBusMessage& message, QString& result) {
    if (!answers) {
      message.setDelayedReply(true);
      held.push_back(message);
      return false;
    }
    result = R"({"message":"eval is disabled"})";
    return false;
  }
};

}  // namespace

TEST_F(CinnamonPinned, AShellThatRefusesOrHangsChangesNothing) {
  PrivateBus other;
  QDBusConnection serving = QDBusConnection::connectToBus(other.address(), "fake-shell");
  FakeShell shell;
  ASSERT_TRUE(serving.registerObject("/org/Cinnamon", &shell, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serving.registerService("org.Cinnamon"));
  QDBusConnection client = QDBusConnection::connectToBus(other.address(), "fake-shell-client");

  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "refuses" : "hangs");
    shell.answers = answers;
    PinnedStore store(
        client, [] { return gSession->instance(); }, /*timeoutMs=*/1000);
    Arranger arranger(store);
    const QByteArray fileBefore = readAll(gSession->file());
    const QByteArray settingsBefore = kestrelleSettings();
    const DockArranger::Outcome outcome = settled(arranger, arranger.sort(48));
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.refusal.isEmpty());
    EXPECT_TRUE(outcome.detail.contains(answers ? "may not be supported" : "in time"))
        << outcome.detail.toStdString();
    EXPECT_EQ(readAll(gSession->file()), fileBefore);
    EXPECT_EQ(kestrelleSettings(), settingsBefore);
    EXPECT_FALSE(QFile::exists(Arranger::backupPath()));
  }
  QDBusConnection::disconnectFromBus("fake-shell-client");
  QDBusConnection::disconnectFromBus("fake-shell");
}

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  CinnamonSession::useFolders(root.path());
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  auto session = std::make_unique<CinnamonSession>(root.path());
  if (session->start(&gWhyNot)) gSession = session.get();
  const int result = RUN_ALL_TESTS();
  gSession = nullptr;
  return result;
}

#include "cinnamon_pinned_test.moc"

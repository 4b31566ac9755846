// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Ubuntu's arrangement of GNOME: its dock is Dash-to-Dock under Ubuntu's own uuid, turned on by
// the session mode (gnome-shell --mode=ubuntu) while the user's enabled-extensions stays empty, on
// the left at full height, fixed, with the Trash. Kestrelle with no --dock finds it and draws the
// stored lines, and after "Open at Login" the autostart entry's own command does the same. The
// real GNOME Shell on a private display and buses; the extension and the mode file in the test's
// own folders, never the system's.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "gnome_rig.h"
#include "login_entry.h"
#include "plank_rig.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

constexpr char kUbuntuDock[] = "ubuntu-dock@ubuntu.com";
const QString kDashToDock =
    QStringLiteral("/usr/share/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com");

// Dash-to-Dock copied as Ubuntu's dock into the user's extensions folder, its metadata naming the
// new uuid (the shell loads an extension only from a folder named as its uuid).
bool installUbuntuDock() {
  const QString target =
      qEnvironmentVariable("XDG_DATA_HOME") + "/gnome-shell/extensions/" + kUbuntuDock;
  QDirIterator it(kDashToDock, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString from = it.next();
    const QString to = target + from.mid(kDashToDock.size());
    if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to)) return false;
  }
  QFile metadata(target + "/metadata.json");
  if (!metadata.open(QIODevice::ReadOnly)) return false;
  QJsonObject meta = QJsonDocument::fromJson(metadata.readAll()).object();
  metadata.close();
  meta["uuid"] = QString::fromLatin1(kUbuntuDock);
  meta["name"] = QStringLiteral("Ubuntu Dock");
  return metadata.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         metadata.write(QJsonDocument(meta).toJson()) > 0;
}

// Ubuntu's session mode, as /usr/share/gnome-shell/modes/ubuntu.json has it, in a data folder of
// the test's: the folder.
QString writeUbuntuMode(const QString& root) {
  const QString modes = root + "/mode-data/gnome-shell/modes";
  QDir().mkpath(modes);
  QFile mode(modes + "/ubuntu.json");
  if (!mode.open(QIODevice::WriteOnly)) return {};
  mode.write(QJsonDocument(QJsonObject{{"parentMode", "user"},
                                       {"enabledExtensions", QJsonArray{kUbuntuDock}}})
                 .toJson());
  return root + "/mode-data";
}

// The state the shell gives an extension (1: enabled and running); -1 when it does not say.
int extensionState(const GnomeDesktop& gnome, const QString& uuid) {
  QDBusConnection bus = QDBusConnection::connectToBus(
      gnome.environment().value("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("ubuntu-dock-test"));
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo");
  call.setArguments({uuid});
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  if (reply.arguments().isEmpty()) return -1;
  QVariantMap info;
  reply.arguments().front().value<QDBusArgument>() >> info;
  return info.contains("state") ? int(info.value("state").toDouble()) : -1;
}

void click(const Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

class UbuntuDockE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override {
    QString missing;
    if (!GnomeDesktop::available(&missing) || !QFileInfo::exists(kDashToDock))
      GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                   << missing.toStdString() << ")";
    makeApp();
  }
};

}  // namespace

TEST_F(UbuntuDockE2E, FoundWithoutBeingNamedAndSoAgainFromTheAutostartEntry) {
  GnomeDesktop gnome;
  ASSERT_TRUE(gnome.ok()) << "no display or no bus";
  Desktop& d = gnome.desktop();
  ASSERT_TRUE(installUbuntuDock());
  const QString modeData = writeUbuntuMode(d.env().root());
  ASSERT_FALSE(modeData.isEmpty());
  gnome.setMode("ubuntu", modeData);
  ASSERT_TRUE(gnome.resetSettings());
  // Ubuntu's defaults: the dock at the left, as tall as the screen, fixed, with the Trash.
  ASSERT_TRUE(gnome.set("org.gnome.shell", "enabled-extensions", "[]") &&
              gnome.setDock("dock-position", "'LEFT'") && gnome.setDock("extend-height", "true") &&
              gnome.setDock("dock-fixed", "true") && gnome.setDock("show-trash", "true"));
  ASSERT_TRUE(gnome.startShell()) << "the shell did not show Ubuntu's dock:\n"
                                  << gnome.shellLog().right(3000).toStdString();
  EXPECT_EQ(gnome.get("org.gnome.shell", "enabled-extensions"), "@as []");
  EXPECT_EQ(extensionState(gnome, kUbuntuDock), 1) << "Ubuntu's dock does not run";
  EXPECT_NE(extensionState(gnome, "dash-to-dock@micxgx.gmail.com"), 1)
      << "Dash-to-Dock itself runs: the dock is not Ubuntu's";
  const std::vector<GnomeDesktop::Button> buttons = gnome.buttons();
  ASSERT_FALSE(buttons.empty());
  EXPECT_EQ(buttons.front().frame.left(), 0) << "not at the left";
  EXPECT_EQ(buttons.back().name, "Trash") << "no Trash at the end";

  const QStringList ids = {"mail", "files"};
  gnome.startKestrelle(ids, /*nameTheDock=*/false);
  QString why;
  ASSERT_TRUE(Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why); }, 20s))
      << why.toStdString();
  QThread::msleep(500);
  saveShot(gnome.screenshot(), "ubuntu-dock.png");

  // "Open at Login", from the panel as a user would.
  std::optional<QRect> item;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(item = d.windowGeometry("kestrelle-status")); }, 10s));
  click(d, item->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 5s));
  click(d, QPoint(panel->left() + 40, panel->bottom() - 28));
  QStringList command;
  ASSERT_TRUE(Desktop::waitFor([&] { return !(command = autostartCommand()).isEmpty(); }, 3s))
      << "no autostart entry";
  EXPECT_EQ(command, QStringList{QStringLiteral(KESTRELLE_BIN)});

  // The next login runs the entry's command.
  gnome.stopKestrelle();
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line").isEmpty(); }, 5s));
  d.startApp(0, command.mid(1));
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why); }, 20s))
      << why.toStdString();
  EXPECT_TRUE(d.visibleTitles("Privacy").isEmpty());
}

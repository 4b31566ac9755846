// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The status item in Cinnamon's tray: Cinnamon 5.6 with its own buses and home, its panel at the
// bottom with the system tray applet (an XEmbed tray: Debian 12 has no StatusNotifier watcher
// for the XApp status applet), at the desktop's scale 1 and 2 (Cinnamon's scaling factor, and
// Xft.dpi as Cinnamon's settings daemon hands it to X clients). One click on the icon opens
// Kestrelle's panel beside it, above Cinnamon's panel, and a second closes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>
#include <memory>

#include "desktop.h"
#include "private_bus.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kApp = "org.kestrelle.Kestrelle";

class CinnamonTray : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("cinnamon").isEmpty() ||
        QStandardPaths::findExecutable("csd-xsettings").isEmpty())
      GTEST_SKIP() << "Cinnamon is not installed";
    ASSERT_TRUE(d_.ok()) << "no X display";
    ASSERT_FALSE(session_.address().isEmpty());
    ASSERT_FALSE(system_.address().isEmpty());
    const QString home = d_.env().root() + "/home";
    QDir().mkpath(home);
    env_.insert("HOME", home);
    env_.insert("DBUS_SESSION_BUS_ADDRESS", session_.address());
    env_.insert("DBUS_SYSTEM_BUS_ADDRESS", system_.address());
    scale_ = GetParam();
    ASSERT_EQ(run("gsettings", {"set", "org.cinnamon.desktop.interface", "scaling-factor",
                                QString::number(scale_)}),
              0);
    QProcessEnvironment env = d_.environment();
    env.insert(env_);
    // Cinnamon's settings daemon, as its session starts it first: it hands the scale to X
    // clients (Xft.dpi on the root window, which Qt takes its pixel ratio from).
    xsettings_.setProcessEnvironment(env);
    xsettings_.setStandardOutputFile(QProcess::nullDevice());
    xsettings_.setStandardErrorFile(QProcess::nullDevice());
    xsettings_.start("csd-xsettings", {});
    ASSERT_TRUE(xsettings_.waitForStarted(5000)) << "no csd-xsettings";
    shell_.setProcessEnvironment(env);
    shell_.setStandardOutputFile(d_.env().root() + "/cinnamon.log");
    shell_.setStandardErrorFile(d_.env().root() + "/cinnamon.log", QIODevice::Append);
    shell_.start("cinnamon", {"--replace"});
    ASSERT_TRUE(shell_.waitForStarted(5000));
    ASSERT_TRUE(Desktop::waitFor(
        [&] {
          return output("gdbus", {"call", "--session", "--dest", "org.Cinnamon", "--object-path",
                                  "/org/Cinnamon", "--method", "org.Cinnamon.Eval",
                                  "imports.ui.appletManager.getRunningInstancesForUuid("
                                  "'systray@cinnamon.org').length"}) == "(true, '1')";
        },
        60s))
        << "Cinnamon's tray did not come up";
    const QString dpi = QStringLiteral("Xft.dpi:\t%1").arg(96 * scale_);
    ASSERT_TRUE(Desktop::waitFor([&] { return output("xrdb", {"-query"}).contains(dpi); }, 10s))
        << "csd-xsettings set no Xft.dpi of " << 96 * scale_;
    const QStringList size = output("xdotool", {"getdisplaygeometry"}).split(' ');
    ASSERT_EQ(size.size(), 2);
    screen_ = QSize(size.at(0).toInt(), size.at(1).toInt());
  }

  void TearDown() override {
    for (QProcess* p : {&shell_, &xsettings_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();  // its own pid
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(2000);
      }
    }
  }

  int run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = d_.environment();
    env.insert(env_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    return p.waitForFinished(10000) ? p.exitCode() : -1;
  }
  QString output(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = d_.environment();
    env.insert(env_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // Kestrelle's visible windows with this title, by its class: an embedded icon too.
  std::vector<QRect> appWindows(const QString& title) {
    std::vector<QRect> out;
    for (const QString& id :
         output("xdotool", {"search", "--onlyvisible", "--classname", "kestrelle"})
             .split('\n', Qt::SkipEmptyParts)) {
      if (output("xdotool", {"getwindowname", id}) != title) continue;
      const QStringList g = output("xdotool", {"getwindowgeometry", "--shell", id}).split('\n');
      QVariantMap v;
      for (const QString& line : g) v.insert(line.section('=', 0, 0), line.section('=', 1));
      out.emplace_back(v.value("X").toInt(), v.value("Y").toInt(), v.value("WIDTH").toInt(),
                       v.value("HEIGHT").toInt());
    }
    return out;
  }

  // At scale 2 Xorg's dummy driver: on Xvfb's mode, without a refresh rate, Cinnamon's window
  // manager takes no monitor configuration and stays at scale 1. It picks the dummy's preferred
  // mode, 2048x1536, whatever the size it was started in.
  Desktop d_{false, GetParam() == 2 ? QSize(2880, 1800) : QSize(1440, 900), 1, GetParam() == 2};
  PrivateBus session_, system_;
  QProcessEnvironment env_;
  QProcess xsettings_, shell_;
  int scale_ = 1;
  QSize screen_;
};

}  // namespace

TEST_P(CinnamonTray, TheIconShowsInTheTrayAndOneClickOpensThePanelBesideIt) {
  // Cinnamon's panel: 40 px at scale 1, twice that at 2, along the screen's bottom.
  const QRect bar(0, screen_.height() - 40 * scale_, screen_.width(), 40 * scale_);
  d_.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d_.startApp(0, {}, env_);

  QRect icon;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        for (const QRect& r : appWindows("Kestrelle"))
          if (bar.contains(r) && r.width() >= 8 * scale_) icon = r;
        return !icon.isNull();
      },
      Desktop::appStart))
      << "no icon of Kestrelle's in Cinnamon's panel";
  QThread::msleep(500);
  saveShot(d_.screenshot(), QStringLiteral("cinnamon-tray-%1x.png").arg(scale_));

  d_.xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
              "click", "1"});
  std::optional<QRect> panel;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        panel = d_.appWindowGeometry("kestrelle-panel");
        return panel.has_value();
      },
      5s))
      << "one click opened no panel";
  QThread::msleep(300);
  panel = d_.appWindowGeometry("kestrelle-panel");
  ASSERT_TRUE(panel);
  saveShot(d_.screenshot(), QStringLiteral("cinnamon-tray-panel-%1x.png").arg(scale_));
  // Above Cinnamon's panel, close to it, and over the icon along it (kept on the screen).
  EXPECT_LE(panel->bottom(), bar.top()) << "the panel covers Cinnamon's";
  EXPECT_GE(panel->bottom(), bar.top() - 16 * scale_) << "the panel hangs far from the bar";
  EXPECT_LE(panel->left(), icon.center().x());
  EXPECT_GE(panel->right(), icon.center().x());
  EXPECT_LT(panel->right(), screen_.width());

  // A second click on the icon closes it.
  d_.xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
              "click", "1"});
  EXPECT_TRUE(Desktop::waitFor([&] { return !d_.appWindowGeometry("kestrelle-panel"); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Scales, CinnamonTray, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return QStringLiteral("Scale%1").arg(param.param).toStdString();
                         });

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_access.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <utility>

#include "platform/plasma/plasma_script.h"
#include "settings/regular_file.h"

namespace kestrelle::Plasma {
namespace {

Q_LOGGING_CATEGORY(lcAccess, "kestrelle.plasma.access", QtInfoMsg)

// An environment file is a few lines; one this large is not ours to rewrite.
constexpr qint64 kMaxEnvBytes = 64 * 1024;
// How long plasmashell has to quit, and then to be back on the bus, before the restart counts as
// failed. Measured on Plasma 5.27 on Xvfb: it quits within a second and is back in two.
constexpr int kQuitBudgetMs = 10000;
constexpr int kBackBudgetMs = 20000;

QByteArray exportLine() {
  return QByteArray("export ") + accessibilityVariable + "=1";
}

// The variable a shell line assigns, with or without "export", or empty.
QByteArray assigned(QByteArray line) {
  line = line.trimmed();
  if (line.startsWith("export ")) line = line.mid(7).trimmed();
  const qsizetype eq = line.indexOf('=');
  return eq > 0 ? line.left(eq) : QByteArray();
}

std::optional<QByteArray> procFile(qint64 pid, const char* name) {
  // procfs files read at once and never block; their size reads as 0, so no size check.
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.read(kMaxEnvBytes * 16);
}

}  // namespace

namespace EnvFile {

QString defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/plasma-workspace/env/kestrelle-accessibility.sh");
}

QByteArray withVariable(const QByteArray& existing) {
  QList<QByteArray> lines = existing.split('\n');
  // split() leaves an empty last line after a final newline; it is put back at the end.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  bool placed = false;
  QList<QByteArray> out;
  for (const QByteArray& line : lines) {
    if (assigned(line) != accessibilityVariable) {
      out.append(line);
      continue;
    }
    if (line.trimmed() == exportLine() && !placed) {
      out.append(line);
    } else if (!placed) {
      out.append(exportLine());
    }
    placed = true;
  }
  if (!placed) {
    if (out.isEmpty())
      out.append("# Written by Kestrelle: puts plasmashell's panels on the accessibility bus.");
    out.append(exportLine());
  }
  return out.join('\n') + '\n';
}

Written ensure(const QString& path) {
  RegularFile::Problem problem = RegularFile::Problem::none;
  const std::optional<QByteArray> existing = RegularFile::read(path, kMaxEnvBytes, 0, &problem);
  if (!existing && problem != RegularFile::Problem::missing)
    return {.ok = false, .changed = false, .problem = path + ' ' + RegularFile::describe(problem)};
  const QByteArray before = existing.value_or(QByteArray());
  const QByteArray after = withVariable(before);
  if (existing && after == before) return {.ok = true, .changed = false, .problem = {}};
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    return {
        .ok = false,
        .changed = false,
        .problem = QCoreApplication::translate("PlasmaAccess", "%1 cannot be made").arg(folder)};
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(after) != after.size() || !file.commit())
    return {.ok = false,
            .changed = false,
            .problem = QCoreApplication::translate("PlasmaAccess", "%1 cannot be written (%2)")
                           .arg(path, file.errorString())};
  return {.ok = true, .changed = true, .problem = {}};
}

}  // namespace EnvFile

bool environHasAccessibility(const QByteArray& environment) {
  const QByteArray wanted = QByteArray(accessibilityVariable) + "=1";
  for (const QByteArray& entry : environment.split('\0'))
    if (entry == wanted) return true;
  return false;
}

bool runsAsUnit(const QByteArray& cgroup) {
  for (const QByteArray& line : cgroup.split('\n'))
    if (line.endsWith("/plasma-plasmashell.service")) return true;
  return false;
}

Access::Access(QDBusConnection bus, QString envFile, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), envFile_(std::move(envFile)) {
  auto* watcher = new QDBusServiceWatcher(QLatin1String(Script::service), bus_,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) {
            if (!owner.isEmpty()) look();
          });
  look();
}

bool Access::trusted() {
  return treeShown_ || inEffect_;
}

bool Access::known() {
  return treeShown_ || answered_;
}

void Access::setTreeShown(bool shown) {
  treeShown_ = shown;
}

// plasmashell's process, from its bus name, and whether it runs with the variable.
void Access::look() {
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
  ask << QLatin1String(Script::service);
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask, 2000), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    const std::optional<QByteArray> env =
        reply.isValid() ? procFile(reply.value(), "environ") : std::nullopt;
    const bool now = env && environHasAccessibility(*env);
    if (now != inEffect_ || !answered_) {
      answered_ = true;
      inEffect_ = now;
      emit changed();
    }
    if (restarting_ && reply.isValid()) {
      restarting_ = false;
      qCInfo(lcAccess) << "plasmashell is back; the variable is" << (now ? "in effect" : "missing");
      emit settled(now);
    }
  });
}

bool Access::turnOn() {
  if (restarting_) return true;
  const EnvFile::Written written = EnvFile::ensure(envFile_);
  if (!written.ok) {
    qCWarning(lcAccess).noquote() << "The environment file for plasmashell was not written:"
                                  << written.problem;
    return false;
  }
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
  ask << QLatin1String(Script::service);
  restarting_ = true;
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask, 2000), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    restart(reply.isValid() ? qint64(reply.value()) : 0);
  });
  QTimer::singleShot(kQuitBudgetMs + kBackBudgetMs, this, [this] {
    if (!restarting_) return;
    restarting_ = false;
    qCWarning(lcAccess) << "plasmashell did not come back on the bus in time";
    emit settled(false);
  });
  return true;
}

// Where systemd runs plasmashell, its unit is restarted with the variable in the user manager's
// environment; otherwise plasmashell is asked to quit and started again with the variable, as
// KDE's own tools do it. Every step runs on its own, answered from the event loop.
void Access::restart(qint64 pid) {
  const std::optional<QByteArray> cgroup = pid > 0 ? procFile(pid, "cgroup") : std::nullopt;
  const QString variable = QLatin1String(accessibilityVariable) + QStringLiteral("=1");
  QStringList first, then;
  const bool unit = cgroup && runsAsUnit(*cgroup);
  if (unit) {
    first = {QStringLiteral("systemctl"), QStringLiteral("--user"),
             QStringLiteral("set-environment"), variable};
    then = {QStringLiteral("systemctl"), QStringLiteral("--user"), QStringLiteral("restart"),
            QStringLiteral("plasma-plasmashell.service")};
  } else {
    // Plasma 6 names it without the 5. plasmashell is then started by itself, detached: kstart5
    // would stay in the foreground for as long as it runs.
    const bool six = QStandardPaths::findExecutable(QStringLiteral("kquitapp5")).isEmpty();
    first = {six ? QStringLiteral("kquitapp6") : QStringLiteral("kquitapp5"),
             QStringLiteral("plasmashell")};
    then = {QStringLiteral("plasmashell")};
  }
  qCInfo(lcAccess).noquote() << "Restarting plasmashell:" << first.join(' ') << "then"
                             << then.join(' ');
  // plasmashell is a unique application: started while the one quitting still holds its name, it
  // would hand over to that one and end. It starts once the name is free and the quit is done,
  // heard from the bus (watched before the quit is asked for, so that nothing is missed).
  auto* gone = new QDBusServiceWatcher(QLatin1String(Script::service), bus_,
                                       QDBusServiceWatcher::WatchForUnregistration, this);
  auto* quit = new QProcess(this);
  struct Steps {
    bool gone = false;
    bool quitDone = false;
    bool started = false;
  };
  auto steps = std::make_shared<Steps>();
  // systemd's restart ends the old one itself.
  steps->gone = pid <= 0 || unit;
  const auto maybeStart = [this, gone, then, steps](bool anyway) {
    if (steps->started || (!anyway && !(steps->gone && steps->quitDone))) return;
    steps->started = true;
    gone->deleteLater();
    startAgain(then);
  };
  connect(gone, &QDBusServiceWatcher::serviceUnregistered, this, [steps, maybeStart] {
    steps->gone = true;
    maybeStart(false);
  });
  quit->setProgram(first.takeFirst());
  quit->setArguments(first);
  QTimer::singleShot(kQuitBudgetMs, this, [quit = QPointer<QProcess>(quit), maybeStart] {
    if (quit && quit->state() != QProcess::NotRunning) quit->kill();
    maybeStart(true);
  });
  connect(quit, &QProcess::finished, this, [quit, steps, maybeStart] {
    quit->deleteLater();
    steps->quitDone = true;
    maybeStart(false);
  });
  connect(quit, &QProcess::errorOccurred, this, [this, quit](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    quit->deleteLater();
    qCWarning(lcAccess) << "plasmashell could not be asked to quit";
    restarting_ = false;
    emit settled(false);
  });
  quit->start();
}

void Access::startAgain(QStringList command) {
  QProcess start;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QLatin1String(accessibilityVariable), QStringLiteral("1"));
  start.setProcessEnvironment(env);
  start.setProgram(command.takeFirst());
  start.setArguments(command);
  start.setStandardOutputFile(QProcess::nullDevice());
  start.setStandardErrorFile(QProcess::nullDevice());
  if (start.startDetached()) return;
  qCWarning(lcAccess) << "plasmashell could not be started again";
  restarting_ = false;
  emit settled(false);
}

DockAccess::Prompt Access::prompt() const {
  Prompt prompt;
  prompt.title = tr("Plasma\u2019s Panel Is Not on the Accessibility Bus");
  prompt.text =
      tr("Kestrelle reads where the Task Manager\u2019s icons are through the accessibility bus, "
         "which Plasma\u2019s panel does not use yet.");
  prompt.informative =
      tr("Kestrelle can set this up for you: it adds an environment file for Plasma "
         "(~/.config/plasma-workspace/env/kestrelle-accessibility.sh, setting "
         "QT_LINUX_ACCESSIBILITY_ALWAYS_ON) and restarts the Plasma shell. Your panels and "
         "widgets come back as they were.");
  prompt.button = tr("Set Up and Restart Plasma Shell");
  return prompt;
}

Welcome::AccessTexts Access::welcomeTexts() {
  Welcome::AccessTexts texts;
  texts.stepTitle = tr("Let Kestrelle See the Task Manager");
  texts.stepDetail =
      tr("Plasma\u2019s panel is not on the accessibility bus yet. Kestrelle sets this up and "
         "restarts the Plasma shell to see where your Task Manager\u2019s icons are.");
  texts.needed =
      tr("Kestrelle needs Plasma\u2019s panel on the accessibility bus to see where your Task "
         "Manager\u2019s icons are.");
  return texts;
}

}  // namespace kestrelle::Plasma

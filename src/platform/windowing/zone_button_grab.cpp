// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/zone_button_grab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtDebug>
#include <cmath>
#include <utility>

#include "platform/windowing/button_grabber.h"

namespace kestrelle::windowing {
namespace {

using std::chrono::milliseconds;

milliseconds steadyNow() {
  return std::chrono::duration_cast<milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// A hold's end that moved by less than this is not worth a message: the owner asks again at every
// refresh, each time a few milliseconds later.
constexpr milliseconds kHoldSlack{100};
// A grabber that ended is started again at most this often.
constexpr milliseconds kRestartPause{1000};

bool sameZones(const std::vector<ZonePress::Zone>& a, const std::vector<ZonePress::Zone>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].frame != b[i].frame || a[i].hasLine != b[i].hasLine) return false;
  }
  return true;
}

}  // namespace

ZoneButtonGrab::ZoneButtonGrab(Handlers handlers, QObject* parent, QString program)
    : QObject(parent),
      handlers_(std::move(handlers)),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {
  beat_.setInterval(int(ZoneGrab::beatInterval.count()));
  connect(&beat_, &QTimer::timeout, this, [this] {
    if (grabber_ && grabber_->state() != QProcess::NotRunning)
      grabber_->write(ZoneGrab::beatLine() + '\n');
  });
  // Started at once, so that the first Alt finds it ready; it sleeps until told something.
  startGrabber();
}

ZoneButtonGrab::~ZoneButtonGrab() {
  if (!grabber_) return;
  // It ends when its input does; the server frees its grabs with its connection.
  grabber_->closeWriteChannel();
  if (!grabber_->waitForFinished(500)) {
    grabber_->kill();
    grabber_->waitForFinished(500);
  }
}

void ZoneButtonGrab::startGrabber() {
  lastStart_ = steadyNow();
  if (!grabber_) {
    grabber_ = new QProcess(this);
    // Its warnings go where ours do.
    grabber_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(grabber_, &QProcess::readyReadStandardOutput, this, &ZoneButtonGrab::readGrabber);
    connect(grabber_, &QProcess::finished, this, [this] {
      // Whatever it held went with it; the next publish starts another.
      beat_.stop();
    });
  }
  grabber_->start(program_, {ButtonGrabber::argument});
}

void ZoneButtonGrab::setEnabled(bool enabled, std::optional<milliseconds> plainFor) {
  if (!enabled) plainFor.reset();
  std::optional<milliseconds> until;
  if (plainFor) until = steadyNow() + *plainFor;
  const bool holdMoved = until.has_value() != plainUntil_.has_value() ||
                         (until && std::chrono::abs(*until - *plainUntil_) >= kHoldSlack);
  if (enabled == enabled_ && !holdMoved) return;
  enabled_ = enabled;
  plainUntil_ = until;
  if (enabled_) {
    beat_.start();
  } else {
    beat_.stop();
  }
  publish();
}

void ZoneButtonGrab::setZones(std::vector<ZonePress::Zone> zones) {
  if (sameZones(zones, zones_)) return;
  zones_ = std::move(zones);
  if (enabled_) publish();
}

void ZoneButtonGrab::publish() {
  if (!grabber_) return;
  if (grabber_->state() == QProcess::NotRunning) {
    // Gone (killed, or its X connection lost): started again, not over and over.
    if (!enabled_ || steadyNow() - lastStart_ < kRestartPause) return;
    startGrabber();
    if (enabled_) beat_.start();
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  pixelRatio_ = screen ? screen->devicePixelRatio() : 1.0;
  ZoneGrab::Snapshot s;
  s.withAlt = enabled_;
  if (plainUntil_) s.plainFor = std::max(milliseconds{0}, *plainUntil_ - steadyNow());
  s.pixelRatio = pixelRatio_;
  // Without edit mode no zone is ours, whatever is still shown.
  if (enabled_) s.zones = zones_;
  grabber_->write(ZoneGrab::encodeSnapshot(s) + '\n');
}

QPointF ZoneButtonGrab::desktopPos(QPointF pixels) const {
  return ZonePress::fromDevicePixels(pixels, pixelRatio_);
}

void ZoneButtonGrab::readGrabber() {
  while (grabber_->canReadLine()) {
    const QByteArray line = grabber_->readLine().chopped(1);
    const std::optional<ZoneGrab::Event> e = ZoneGrab::decodeEvent(line);
    if (!e) continue;
    switch (e->kind) {
      case ZoneGrab::Event::Kind::Press:
        if (handlers_.pressed) handlers_.pressed(e->button, desktopPos(e->pixels));
        break;
      case ZoneGrab::Event::Kind::Move:
        if (handlers_.moved) handlers_.moved(desktopPos(e->pixels));
        break;
      case ZoneGrab::Event::Kind::Release:
        if (handlers_.released) handlers_.released(e->button, desktopPos(e->pixels));
        break;
    }
  }
}

}  // namespace kestrelle::windowing

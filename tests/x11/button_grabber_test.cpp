// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The process that holds the edit zones' buttons, against a real X server (the private Xvfb of
// this suite's main): the real program started with its hidden argument, fed as its owner feeds
// it, with a window of another client under the pointer that counts the presses it hears; then
// the owner's side, ZoneButtonGrab, driving it from this thread's event loop. The owner never
// answers a press: every press is decided by the grabber alone.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include <xcb/xcb.h>

#include "overlay/zone_grab.h"
#include "platform/windowing/button_grabber.h"
#include "platform/windowing/zone_button_grab.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeout.count()) return false;
    QThread::msleep(10);
  }
  return true;
}

// Another program's window over the top-left of the screen, counting the presses it hears.
class Window {
 public:
  Window() : c_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 600, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_, w);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  ~Window() { xcb_disconnect(c_); }
  int presses() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS) ++presses_;
      std::free(e);
    }
    return presses_;
  }

 private:
  xcb_connection_t* c_;
  int presses_ = 0;
};

class Grabber {
 public:
  Grabber() {
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.start(KESTRELLE_BIN, {windowing::ButtonGrabber::argument});
    p_.waitForStarted(5000);
  }
  ~Grabber() {
    p_.kill();
    p_.waitForFinished(2000);
  }
  // Edit mode on with one zone at 100,100 (20×60); plain presses held too for `hold`.
  void editing(std::optional<ZoneGrab::Time> hold = std::nullopt) {
    send(ZoneGrab::encodeSnapshot({true, hold, 1.0, {{QRectF(100, 100, 20, 60), false}}}));
    // It tells nothing back when its grabs are in place: give it the moment a user's click after
    // Alt would.
    QThread::msleep(100);
  }
  void send(const QByteArray& line) {
    p_.write(line + '\n');
    p_.waitForBytesWritten(1000);
  }
  // What it told so far, one event a line.
  QByteArray told() {
    p_.waitForReadyRead(20);
    told_ += p_.readAllStandardOutput();
    return told_;
  }
  QProcess& process() { return p_; }

 private:
  QProcess p_;
  QByteArray told_;
};

void click(QPoint at, bool alt) {
  QStringList args = {"mousemove", QString::number(at.x()), QString::number(at.y())};
  if (alt)
    args << "keydown"
         << "alt";
  args << "click"
       << "1";
  if (alt)
    args << "keyup"
         << "alt";
  QProcess::execute("xdotool", args);
}

constexpr QPoint kOnTheZone(110, 130);
constexpr QPoint kBeside(300, 200);

TEST(ButtonGrabberX11, DecidesEveryPressAloneFromTheZonesItWasSent) {
  Window window;
  Grabber grabber;
  grabber.editing();
  grabber.send(ZoneGrab::beatLine());
  click(kBeside, true);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 1; }, 1s))
      << "a press beside the zones did not reach the window under it";
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return grabber.told().contains("release 1 110 130"); }, 1s))
      << grabber.told().constData();
  EXPECT_EQ(grabber.told(), "press 1 110 130 follow\nrelease 1 110 130\n");
  EXPECT_EQ(window.presses(), 1) << "the press on the zone reached the window too";
  click(kOnTheZone, false);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 2; }, 1s))
      << "a plain press was held without a hold";
}

TEST(ButtonGrabberX11, AnOwnerThatStopsBeatingLosesTheButtons) {
  Window window;
  Grabber grabber;
  grabber.editing();
  QThread::msleep(ZoneGrab::beatLimit.count() + 200);
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 1; }, 1s))
      << "the buttons were still held for a silent owner";
  EXPECT_EQ(grabber.told(), "");
  // Its next beat brings them back.
  grabber.send(ZoneGrab::beatLine());
  QThread::msleep(100);
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return grabber.told().startsWith("press 1 110 130 follow"); }, 1s));
  EXPECT_EQ(window.presses(), 1);
}

TEST(ButtonGrabberX11, AHoldEndsOnTimeWithNoWordFromTheOwner) {
  Window window;
  Grabber grabber;
  grabber.editing(600ms);
  click(kOnTheZone, false);
  EXPECT_TRUE(waitFor([&] { return grabber.told().startsWith("press 1 110 130 follow"); }, 1s))
      << "a plain press on the zone was not kept during the hold";
  // Beats alone from here: the hold's end is the grabber's own to keep.
  QThread::msleep(300);
  grabber.send(ZoneGrab::beatLine());
  QThread::msleep(400);
  grabber.send(ZoneGrab::beatLine());
  click(kOnTheZone, false);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 1; }, 1s))
      << "a plain press was still held after the hold";
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return grabber.told().count("press 1") == 2; }, 1s))
      << "Alt's presses went with the hold";
}

TEST(ButtonGrabberX11, EndsWhenTheOwnerClosesItsEnd) {
  Grabber grabber;
  grabber.editing();
  grabber.process().closeWriteChannel();
  EXPECT_TRUE(grabber.process().waitForFinished(2000));
  EXPECT_EQ(grabber.process().exitCode(), 0);
}

}  // namespace

// The owner's side as the program has it: its beat comes from the event loop, so a thread that
// stops running it loses the buttons, and gets them back when it runs again; a hold's plain
// presses end on time.
TEST(ZoneButtonGrabX11, TheGuiThreadFeedsAndBeatsForTheGrabber) {
  Window window;
  std::vector<QByteArray> heard;
  auto record = [&](const char* what, int button, QPointF pos) {
    heard.push_back(QByteArray(what) + ' ' + QByteArray::number(button) + ' ' +
                    QByteArray::number(pos.x()) + ' ' + QByteArray::number(pos.y()));
  };
  windowing::ZoneButtonGrab grab(
      {[&](int button, QPointF pos) { record("press", button, pos); }, [](QPointF) {},
       [&](int button, QPointF pos) { record("release", button, pos); }},
      nullptr, KESTRELLE_BIN);
  grab.setZones({{QRectF(100, 100, 20, 60), false}});
  grab.setEnabled(true);
  QTest::qWait(200);
  click(kOnTheZone, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 1000));
  EXPECT_EQ(heard, (std::vector<QByteArray>{"press 1 110 130", "release 1 110 130"}));
  click(kBeside, true);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 1; }, 1s));

  // The GUI thread busy: no event loop, no beat.
  QThread::msleep(ZoneGrab::beatLimit.count() + 200);
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 2; }, 1s))
      << "the buttons were still held while the GUI thread was busy";
  QTest::qWait(int(ZoneGrab::beatInterval.count()) * 2);
  click(kOnTheZone, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 4; }, 1000))
      << "the buttons did not come back with the beat";
  EXPECT_EQ(window.presses(), 2);

  grab.setEnabled(true, 500ms);
  QTest::qWait(100);
  click(kOnTheZone, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 6; }, 1000))
      << "a plain press during the hold went on";
  QTest::qWait(600);
  click(kOnTheZone, false);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 3; }, 1s))
      << "a plain press was held after the hold";
  grab.setEnabled(false);
  QTest::qWait(100);
  click(kOnTheZone, true);
  EXPECT_TRUE(waitFor([&] { return window.presses() == 4; }, 1s)) << "held after edit mode";
}

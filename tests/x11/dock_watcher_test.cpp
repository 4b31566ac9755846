// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The Dock watcher against a real X server: a private Xvfb that the test starts and ends itself,
// and a stand-in Dock window made by a second X client, as another program would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/windowing/dock_watcher.h"

namespace {

// Another program's connection, with a top-level window of the dock type titled "Dock" and a
// plain one beside it.
// With `framed`, the Dock's window stands inside a frame of the same size, as a window manager
// would put it.
class OtherClient {
 public:
  explicit OtherClient(bool framed = false) : c_(xcb_connect(nullptr, nullptr)) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    if (framed) {
      frame_ = window({0, 800, 600, 60});
      dock_ = window({0, 0, 600, 60}, frame_);
      xcb_map_window(c_, frame_);
    } else {
      dock_ = topLevel(screen_, 0, 800);
    }
    plain_ = topLevel(screen_, 200, 200);
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, dock_, type, XCB_ATOM_ATOM, 32, 1, &dockType);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, dock_, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, 4, "Dock");
    xcb_map_window(c_, dock_);
    xcb_map_window(c_, plain_);
    sync();
  }
  ~OtherClient() { xcb_disconnect(c_); }

  void move(xcb_window_t window, int y) {
    const uint32_t values[] = {uint32_t(y)};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_Y, values);
  }
  // Every request done, and every event of it sent.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  // A window of ours in this client, not yet mapped: a child of the root unless told otherwise.
  xcb_window_t window(QRect r, xcb_window_t parent = 0,
                      uint16_t windowClass = XCB_WINDOW_CLASS_INPUT_OUTPUT) {
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t values[] = {1};
    const bool output = windowClass == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    xcb_create_window(c_, output ? XCB_COPY_FROM_PARENT : 0, w, parent ? parent : screen_->root,
                      int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), 0,
                      windowClass, output ? screen_->root_visual : XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    return w;
  }
  void map(xcb_window_t window) { xcb_map_window(c_, window); }
  void unmap(xcb_window_t window) { xcb_unmap_window(c_, window); }
  void place(xcb_window_t window, QRect r) {
    const uint32_t values[] = {uint32_t(r.x()), uint32_t(r.y()), uint32_t(r.width()),
                               uint32_t(r.height())};
    xcb_configure_window(c_, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
  }
  void raise(xcb_window_t window) {
    const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
  // A configure event that says `window` stands at `r` without it moving: what a window manager
  // sends a client it framed, in root coordinates.
  void sendConfigure(xcb_window_t window, QRect r) {
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = window;
    event.window = window;
    event.x = int16_t(r.x());
    event.y = int16_t(r.y());
    event.width = uint16_t(r.width());
    event.height = uint16_t(r.height());
    char wire[32] = {};
    std::memcpy(wire, &event, sizeof event);
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, wire);
  }

  xcb_window_t dock() const { return dock_; }
  // The Dock's frame, 0 when it has none.
  xcb_window_t frame() const { return frame_; }
  xcb_window_t plain() const { return plain_; }

 private:
  xcb_window_t topLevel(xcb_screen_t* screen, int width, int y) {
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t values[] = {1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, 0, int16_t(y),
                      uint16_t(width ? width : 600), 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
    return w;
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }

  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t frame_ = 0;
  xcb_window_t dock_ = 0;
  xcb_window_t plain_ = 0;
};

// The Dock's last move, with another window's move queued behind it before the application's
// event loop gets to either (a busy application, a loaded machine): the Dock's move must still be
// heard. Qt folds a configure event into a later one reported to the same window, and the root
// window hears every top-level's.
TEST(DockWatcherX11, ADockMoveFollowedByAnotherWindowsMoveIsHeard) {
  OtherClient other;
  std::vector<bool> heard;
  kestrelle::windowing::DockWatcher watcher({}, [&](bool moved) { heard.push_back(moved); });
  ASSERT_EQ(watcher.dockWindow(), other.dock());
  QTest::qWait(200);
  heard.clear();

  other.move(other.dock(), 840);
  other.move(other.plain(), 300);
  other.sync();
  // Both events wait in the queue before the loop runs.
  QThread::msleep(300);
  QTest::qWait(300);
  EXPECT_NE(std::find(heard.begin(), heard.end(), true), heard.end())
      << "the Dock's move went unheard";
}

// A window manager's copy of a configure event says nothing the window's own does not: the Dock,
// framed or not, is not taken to have moved by one, whichever of its windows it is sent to. A real
// move after it is still heard.
TEST(DockWatcherX11, SentConfigureEventsMoveNothing) {
  struct Case {
    const char* name;
    bool framed;
    bool toFrame;
  };
  for (const Case& k :
       {Case{"unframed Dock", false, false}, Case{"framed, to the frame", true, true},
        Case{"framed, to the client", true, false}}) {
    SCOPED_TRACE(k.name);
    OtherClient other(k.framed);
    std::vector<bool> heard;
    kestrelle::windowing::DockWatcher watcher({}, [&](bool moved) { heard.push_back(moved); });
    ASSERT_EQ(watcher.dockWindow(), other.dock());
    ASSERT_EQ(watcher.dockTopLevel(), k.framed ? other.frame() : other.dock());
    QTest::qWait(100);
    heard.clear();

    other.sendConfigure(k.toFrame ? other.frame() : other.dock(), QRect(300, 500, 600, 60));
    other.sync();
    QTest::qWait(200);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), true), 0)
        << "a sent configure event was taken for a move";

    other.move(k.framed ? other.frame() : other.dock(), 820);
    other.sync();
    QTest::qWait(200);
    EXPECT_GT(std::count(heard.begin(), heard.end(), true), 0) << "the real move went unheard";
  }
}

// Two windows of the dock type with the same name, as every Plasma panel is plasmashell's: the
// match's own check, asked of each, tells which is the Dock; one it turns down is never taken.
TEST(DockWatcherX11, TheMatchsOwnCheckTellsDocksOfOneNameApart) {
  OtherClient lower;
  OtherClient upper;
  struct Case {
    const char* name;
    xcb_window_t accepted;  // 0: none
    xcb_window_t found;
  };
  const Case cases[] = {
      {"the lower one", lower.dock(), lower.dock()},
      {"the upper one", upper.dock(), upper.dock()},
      {"neither", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const kestrelle::windowing::DockWatcher watcher(
        {.accepts = [&k](quint64 window) { return k.accepted && window == k.accepted; }},
        [](bool) {});
    EXPECT_EQ(watcher.dockWindow(), k.found);
  }
}

// Whether a window mapped by another program covers the Dock (at 0,800 600x60): only one above
// it, shown, that draws and holds the whole Dock does; the change is told, and told again when
// the window goes.
TEST(DockWatcherX11, AWindowMappedOverTheDockCoversItOnlyIfItHidesAllOfIt) {
  struct Case {
    const char* name;
    QRect frame;
    uint16_t windowClass;
    bool belowDock;
    bool covers;
  };
  constexpr uint16_t output = XCB_WINDOW_CLASS_INPUT_OUTPUT;
  const Case cases[] = {
      {"fullscreen", QRect(0, 0, 1440, 900), output, false, true},
      {"the Dock's size exactly", QRect(0, 800, 600, 60), output, false, true},
      {"all but one column", QRect(1, 800, 599, 60), output, false, false},
      {"beside it", QRect(700, 800, 600, 60), output, false, false},
      {"below the Dock", QRect(0, 0, 1440, 900), output, true, false},
      {"input only", QRect(0, 0, 1440, 900), XCB_WINDOW_CLASS_INPUT_ONLY, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OtherClient other;
    kestrelle::windowing::DockWatcher watcher({}, [](bool) {});
    int told = 0;
    watcher.setOnStateChanged([&] { ++told; });
    ASSERT_EQ(watcher.dockWindow(), other.dock());
    QTest::qWait(100);

    const xcb_window_t cover = other.window(k.frame, 0, k.windowClass);
    other.map(cover);
    if (k.belowDock) other.raise(other.dock());
    other.sync();
    QTest::qWait(200);
    EXPECT_EQ(watcher.dockCovered(), k.covers);
    EXPECT_EQ(told, k.covers ? 1 : 0);

    other.unmap(cover);
    other.sync();
    QTest::qWait(200);
    EXPECT_FALSE(watcher.dockCovered());
    EXPECT_EQ(told, k.covers ? 2 : 0);
  }
}

// The same window covering the Dock may grow over one of ours or shrink back off it: the cover is
// told by its frame, so each of these is told, and what it covers besides the Dock follows.
TEST(DockWatcherX11, ACoverThatGrowsOrShrinksIsTold) {
  OtherClient other;
  kestrelle::windowing::DockWatcher watcher({}, [](bool) {});
  int told = 0;
  watcher.setOnStateChanged([&] { ++told; });
  QWidget ours;
  ours.setWindowFlag(Qt::X11BypassWindowManagerHint);
  ours.setGeometry(1000, 800, 100, 60);
  ours.show();
  QTest::qWait(100);

  const xcb_window_t cover = other.window(QRect(0, 700, 720, 200));
  other.map(cover);
  other.sync();
  QTest::qWait(200);
  ASSERT_TRUE(watcher.dockCovered());
  EXPECT_FALSE(watcher.coversToo(ours.winId()));
  told = 0;

  other.place(cover, QRect(0, 700, 1440, 200));
  other.sync();
  QTest::qWait(200);
  EXPECT_TRUE(watcher.dockCovered());
  EXPECT_EQ(told, 1) << "the cover grew over our window untold";
  EXPECT_TRUE(watcher.coversToo(ours.winId()));

  other.place(cover, QRect(0, 700, 720, 200));
  other.sync();
  QTest::qWait(200);
  EXPECT_EQ(told, 2) << "the cover shrank off our window untold";
  EXPECT_FALSE(watcher.coversToo(ours.winId()));
}

std::optional<int> startXvfb(QProcess& xvfb) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  xvfb.start("Xvfb", {"-displayfd", QString::number(fds[1]), "-screen", "0", "1440x900x24",
                      "-nolisten", "tcp"});
  ::close(fds[1]);
  char buffer[16] = {};
  pollfd p{fds[0], POLLIN, 0};
  const bool ready = ::poll(&p, 1, 10000) > 0 && ::read(fds[0], buffer, sizeof buffer - 1) > 0;
  ::close(fds[0]);
  if (!ready) return std::nullopt;
  return std::atoi(buffer);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  QProcess xvfb;
  const std::optional<int> display = startXvfb(xvfb);
  if (!display) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  qputenv("DISPLAY", QByteArray(":") + QByteArray::number(*display));
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  int result = 1;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  xvfb.terminate();
  if (!xvfb.waitForFinished(3000)) xvfb.kill();
  xvfb.waitForFinished(2000);
  return result;
}

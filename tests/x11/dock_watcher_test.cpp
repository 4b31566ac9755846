// The Dock watcher against a real X server: a private Xvfb that the test starts and ends itself,
// and a stand-in Dock window made by a second X client, as another program would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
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
class OtherClient {
 public:
  OtherClient() : c_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    dock_ = topLevel(screen, 0, 800);
    plain_ = topLevel(screen, 200, 200);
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

  xcb_window_t dock() const { return dock_; }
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

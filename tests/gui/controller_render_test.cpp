// The controller's refresh and render on the offscreen platform, with the Dock's accessibility
// tree held in memory.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <QImage>
#include <QWindow>
#include <cmath>
#include <functional>
#include <variant>

#include "app/app_controller.h"
#include "fake_ax.h"
#include "overlay/ui/line_window.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";

// A bottom Dock at tilesize 48 on a 900-point-high screen: frames 48 wide, 58.9 high, 0.6 apart.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = ax_.showBottomDock({"Finder", "Mail", "Safari", "Notes", "|", "Trash"});
  }

  void store(const QStringList& lines) { Preferences::standard().setObject(kDefaultsKey, lines); }
  ControllerServices services() {
    return {.accessibility = &ax_,
            .isTrusted = [this] { return trusted_; },
            .mainHeight = [this] { return height_; }};
  }

  TempEnv env_;
  FakeAxClient ax_;
  FakeAxClient::Element list_ = 0;
  bool trusted_ = true;
  double height_ = 900;
};

TEST_F(ControllerTest, PlacesOneWindowPerStoredLineWithAGap) {
  store({kMail, kNotes, "/Applications/Gone.app"});
  AppController c(services());
  c.refresh();

  // Notes is followed by the separator and Gone is not in the Dock: only Mail gets a window.
  ASSERT_EQ(c.lineWindows().size(), 1u);
  LineWindow* w = c.lineWindows().at(kMail);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "kestrelle-line " + kMail);
  const double mailRight = 400 + 48 + 0.624 + 48;
  const double safariLeft = mailRight + 0.624;
  EXPECT_NEAR(w->geometry().x() + w->width() / 2.0, (mailRight + safariLeft) / 2, 1.0);
  EXPECT_EQ(w->width(), 10);
  EXPECT_NEAR(w->height(), 58.896 - 4, 1.0);
  EXPECT_EQ(w->line()->key, kMail);
  EXPECT_FALSE(w->windowHandle()->flags() & Qt::WindowTransparentForInput);
}

TEST_F(ControllerTest, AnUnchangedTickDoesNoWindowWork) {
  store({kMail, kSafari});
  AppController c(services());
  c.refresh();
  const quint64 after = c.windowOperations();
  ASSERT_GT(after, 0u);
  c.refresh();
  EXPECT_EQ(c.windowOperations(), after);

  // The same set stored in another order is no change either.
  store({kSafari, kMail, kMail});
  c.refresh();
  EXPECT_EQ(c.windowOperations(), after);

  // A new style is.
  Preferences::standard().setObject(LineSettings::thicknessKey, 3.0);
  c.refresh();
  EXPECT_GT(c.windowOperations(), after);
  EXPECT_DOUBLE_EQ(c.lineWindows().at(kMail)->line()->thickness, 3.0);
}

// An unchanged tick stops early; none of the changes it must notice may slip past that.
TEST_F(ControllerTest, EveryChangeATickMustNoticeIsDrawnAfterUnchangedTicks) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"an item moved by a quarter point",
       [this] {
         const FakeAxClient::Element mail = ax_.childrenOf[list_][1];
         const QPointF at = std::get<QPointF>(ax_.attributesOf[mail]["AXPosition"]);
         ax_.attributesOf[mail]["AXPosition"] = at + QPointF(0.25, 0);
       }},
      {"settings written by another process",
       [this] {
         env_.writeDomainFile(kBundleIdentifier, QVariantMap{{kDefaultsKey, QStringList{kMail}},
                                                             {LineSettings::thicknessKey, 3.0}});
       }},
      {"trust revoked", [this] { trusted_ = false; }},
      {"the Dock gone", [this] { ax_.app.reset(); }},
      {"the screen's height", [this] { height_ = 800; }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ax_ = FakeAxClient();
    SetUp();
    trusted_ = true;
    height_ = 900;
    env_.writeDomainFile(kBundleIdentifier, QVariantMap{{kDefaultsKey, QStringList{kMail}}});
    AppController c(services());
    c.refresh();
    c.refresh();
    const quint64 settled = c.windowOperations();
    c.refresh();
    ASSERT_EQ(c.windowOperations(), settled);
    each.change();
    c.refresh();
    EXPECT_GT(c.windowOperations(), settled);
  }
}

TEST_F(ControllerTest, ReusesWindowsByKeyAndDropsThoseThatLostTheirGap) {
  store({kMail, kSafari});
  AppController c(services());
  c.refresh();
  LineWindow* mail = c.lineWindows().at(kMail);
  LineWindow* safari = c.lineWindows().at(kSafari);

  store({kMail});
  c.refresh();
  EXPECT_EQ(c.lineWindows().size(), 1u);
  EXPECT_EQ(c.lineWindows().at(kMail), mail);
  EXPECT_FALSE(safari->isVisible());
}

TEST_F(ControllerTest, WithoutTrustEveryLineHidesAndComesBack) {
  store({kMail});
  AppController c(services());
  c.refresh();
  LineWindow* mail = c.lineWindows().at(kMail);
  const double iconSize = c.iconSize();

  trusted_ = false;
  c.refresh();
  EXPECT_TRUE(c.lineWindows().empty());
  EXPECT_FALSE(mail->isVisible());
  EXPECT_TRUE(c.items().empty());
  EXPECT_DOUBLE_EQ(c.iconSize(), iconSize);
  EXPECT_EQ(c.selected(), QSet<QString>{kMail}) << "the stored lines stay";

  trusted_ = true;
  c.refresh();
  ASSERT_EQ(c.lineWindows().size(), 1u);
  EXPECT_TRUE(c.lineWindows().at(kMail)->isVisible());
}

TEST_F(ControllerTest, ADockThatCannotBeReadCountsAsNoItems) {
  store({kMail});
  AppController c(services());
  c.refresh();
  ax_.failing[*ax_.app].insert("AXChildren");
  c.refresh();
  EXPECT_TRUE(c.lineWindows().empty());
  EXPECT_DOUBLE_EQ(c.iconSize(), 48.0);
}

TEST_F(ControllerTest, IconSizeStaysAtItsDefaultUntilARealItemIsRead) {
  AppController c(services());
  EXPECT_DOUBLE_EQ(c.iconSize(), 46.0);
  trusted_ = false;
  c.refresh();
  EXPECT_DOUBLE_EQ(c.iconSize(), 46.0);
  trusted_ = true;
  c.refresh();
  EXPECT_DOUBLE_EQ(c.iconSize(), 48.0);
  EXPECT_TRUE(c.horizontal());
}

TEST_F(ControllerTest, ScreenChangeForcesAFullRender) {
  store({kMail});
  AppController c(services());
  c.refresh();
  const quint64 before = c.windowOperations();
  c.screensChanged();
  EXPECT_GT(c.windowOperations(), before);
}

TEST_F(ControllerTest, ASettingsWriteRefreshesAtOnceAfterLaunch) {
  AppController c(services());
  c.applicationDidFinishLaunching();
  EXPECT_TRUE(c.lineWindows().empty());
  store({kSafari});  // posts the change notification, which refreshes inside the write
  EXPECT_EQ(c.lineWindows().size(), 1u);
}

// Beside a Dock that announces its changes the poll rests: a write by another process is heard
// from the file system, whether it replaces the file or writes into it.
TEST_F(ControllerTest, BesideADockThatAnnouncesItsChangesAnotherProcessesWriteIsHeard) {
  qputenv("KESTRELLE_TEST_POLL_MS", "60000");
  ControllerServices s = services();
  s.dockAnnouncesChanges = true;
  AppController c(s);
  c.applicationDidFinishLaunching();
  qunsetenv("KESTRELLE_TEST_POLL_MS");
  ASSERT_TRUE(c.lineWindows().empty());

  env_.writeDomainFile(kBundleIdentifier, QVariantMap{{kDefaultsKey, QStringList{kSafari}}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.lineWindows().size() == 1u; }, 3000))
      << "a replaced file was not heard";

  // The same file written in place, with the bytes of a longer domain (made outside the folder)
  // so that its stamp changes.
  const QString scratch = env_.root() + "/scratch.plist";
  ASSERT_TRUE(plist::writeFileAtomically(scratch,
                                         QVariantMap{{kDefaultsKey, QStringList{kSafari, kMail}}}));
  QFile from(scratch);
  ASSERT_TRUE(from.open(QIODevice::ReadOnly));
  const QByteArray bytes = from.readAll();
  QFile into(Preferences::standard().path());
  ASSERT_TRUE(into.open(QIODevice::ReadWrite | QIODevice::Truncate));
  into.write(bytes);
  into.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.lineWindows().size() == 2u; }, 3000))
      << "a write into the file was not heard";
}

// The event of a sliding Dock's last step may never arrive (the window system can drop it): a
// read taken while the Dock was still on its way is followed by another once it keeps still, with
// no further event and no poll.
TEST_F(ControllerTest, AReadTakenMidSlideIsFollowedByAnotherOnceTheDockKeepsStill) {
  const auto slideTo = [this](double down) {
    ax_.showBottomDock({"Finder", "Mail", "Safari", "Notes", "|", "Trash"});
    for (const FakeAxClient::Element item : ax_.childrenOf[list_]) {
      const QPointF at = std::get<QPointF>(ax_.attributesOf[item]["AXPosition"]);
      ax_.attributesOf[item]["AXPosition"] = at + QPointF(0, down);
    }
  };
  const auto lineMiddle = [&](AppController& c) {
    const auto line = c.lineWindows().find(kMail);
    return line == c.lineWindows().end() || !line->second->isVisible()
               ? -1.0
               : line->second->geometry().center().y();
  };
  store({kMail});
  slideTo(59);  // hidden below the screen's edge
  qputenv("KESTRELLE_TEST_POLL_MS", "600000");
  AppController c(services());
  c.applicationDidFinishLaunching();
  qunsetenv("KESTRELLE_TEST_POLL_MS");
  ASSERT_LT(lineMiddle(c), 0) << "no line over a hidden Dock";

  // Halfway in: its window's event is heard, and the read finds it there.
  slideTo(25);
  c.dockChanged(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lineMiddle(c) > 0; }, 2000));
  const double halfway = lineMiddle(c);

  // In place, without an event of its own.
  slideTo(0);
  const double shown = 900 - 48 * 1.227 / 2;
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(lineMiddle(c) - shown) <= 1; }, 2000))
      << "the line stayed where the Dock was halfway: " << halfway << ", not at " << shown;
}

// Grabs the view and reports the columns (or rows) in which the capsule shows.
struct Extent {
  int first = -1;
  int last = -1;
};
Extent opaqueExtent(const QImage& img, bool alongX) {
  Extent e;
  const int n = alongX ? img.width() : img.height();
  for (int i = 0; i < n; ++i) {
    const QPoint p = alongX ? QPoint(i, img.height() / 2) : QPoint(img.width() / 2, i);
    if (qAlpha(img.pixel(p)) > 128) {
      if (e.first < 0) e.first = i;
      e.last = i;
    }
  }
  return e;
}

TEST(LineViewDrawing, DrawsACentredCapsuleInEitherOrientation) {
  LineWindow w;
  LineView* v = w.line();
  v->color = Qt::red;
  v->thickness = 4;
  v->lineLength = 40;
  w.setFrame(QRect(0, 0, 10, 40));
  QImage upright = v->grab().toImage();
  Extent across = opaqueExtent(upright, true);
  EXPECT_EQ(across.first, 3);
  EXPECT_EQ(across.last, 6);
  EXPECT_EQ(QColor(upright.pixel(5, 20)), QColor(Qt::red));

  v->horizontal = false;
  w.setFrame(QRect(0, 0, 40, 10));
  QImage lying = v->grab().toImage();
  across = opaqueExtent(lying, false);
  EXPECT_EQ(across.first, 3);
  EXPECT_EQ(across.last, 6);
  const Extent along = opaqueExtent(lying, true);
  EXPECT_EQ(along.first, 0);
  EXPECT_EQ(along.last, 39);
}

TEST(LineViewDrawing, AsksForItsMenuOnARightOrControlClickOnly) {
  LineWindow w;
  w.setFrame(QRect(0, 0, 10, 40));
  QSignalSpy asked(w.line(), &LineView::menuRequested);
  QTest::mouseClick(w.line(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
  EXPECT_EQ(asked.count(), 0) << "no key yet";
  w.line()->key = "/Applications/Mail.app";
  QTest::mouseClick(w.line(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
  EXPECT_EQ(asked.count(), 0) << "a plain left click is not for the line";
  QTest::mousePress(w.line(), Qt::RightButton, Qt::NoModifier, QPoint(5, 20));
  QTest::mousePress(w.line(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 20));
  ASSERT_EQ(asked.count(), 2);
  EXPECT_EQ(asked.at(0).at(0).toString(), "/Applications/Mail.app");
}

}  // namespace

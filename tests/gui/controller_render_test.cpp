// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The controller's refresh and render on the offscreen platform, with the Dock's accessibility
// tree held in memory.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <QImage>
#include <QWindow>
#include <cmath>
#include <functional>
#include <map>
#include <variant>

#include "app/app_controller.h"
#include "fake_ax.h"
#include "overlay/render_plan.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/zone_panel.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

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
    return {.mainHeight = [this] { return height_; }};
  }

  TempEnv env_;
  FakeAxClient ax_;
  TestDockHost host_{ax_, [this] { return trusted_; }};
  FakeAxClient::Element list_ = 0;
  bool trusted_ = true;
  double height_ = 900;
};

TEST_F(ControllerTest, PlacesOneWindowPerStoredLineWithAGap) {
  store({kMail, kNotes, "/Applications/Gone.app"});
  AppController c(host_, services());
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
  AppController c(host_, services());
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
  EXPECT_DOUBLE_EQ(c.lineWindows().at(kMail)->line()->look.thickness, 3.0);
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
    AppController c(host_, services());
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
  AppController c(host_, services());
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
  AppController c(host_, services());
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
  AppController c(host_, services());
  c.refresh();
  ax_.failing[*ax_.app].insert("AXChildren");
  c.refresh();
  EXPECT_TRUE(c.lineWindows().empty());
  EXPECT_DOUBLE_EQ(c.iconSize(), 48.0);
}

TEST_F(ControllerTest, IconSizeStaysAtItsDefaultUntilARealItemIsRead) {
  AppController c(host_, services());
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
  AppController c(host_, services());
  c.refresh();
  const quint64 before = c.windowOperations();
  c.screensChanged();
  EXPECT_GT(c.windowOperations(), before);
}

TEST_F(ControllerTest, ASettingsWriteRefreshesAtOnceAfterLaunch) {
  AppController c(host_, services());
  c.applicationDidFinishLaunching();
  EXPECT_TRUE(c.lineWindows().empty());
  store({kSafari});  // posts the change notification, which refreshes inside the write
  EXPECT_EQ(c.lineWindows().size(), 1u);
}

// The Dock read of a refresh, during which this process writes a setting: the store notifies
// at once, from inside the read.
class WritingDuringARead : public FakeAxClient {
 public:
  std::function<void()> duringRead;
  int depth = 0;
  int deepest = 0;
  std::optional<Element> dockApplication() override {
    ++depth;
    deepest = std::max(deepest, depth);
    if (const std::function<void()> write = std::exchange(duringRead, nullptr)) write();
    --depth;
    return FakeAxClient::dockApplication();
  }
};

TEST(ControllerRefresh, AWriteDuringARefreshIsFollowedAfterItNotInsideIt) {
  TempEnv env;
  WritingDuringARead ax;
  ax.showBottomDock({"Finder", "Mail", "Safari"});
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  TestDockHost host(ax);
  AppController c(host, {.mainHeight = [] { return 900.0; }});
  c.applicationDidFinishLaunching();
  ASSERT_EQ(c.lineWindows().size(), 1u);

  ax.duringRead = [] { Preferences::standard().setObject(LineSettings::thicknessKey, 4.0); };
  c.refresh();
  EXPECT_EQ(ax.deepest, 1) << "a refresh ran inside another";
  EXPECT_EQ(c.lineWindows().at(kMail)->line()->look.thickness, 4.0) << "the write was not followed";
}

// Beside a Dock that announces its changes the poll rests: a write by another process is heard
// from the file system, whether it replaces the file or writes into it.
TEST_F(ControllerTest, BesideADockThatAnnouncesItsChangesAnotherProcessesWriteIsHeard) {
  qputenv("KESTRELLE_TEST_POLL_MS", "60000");
  host_.announces = true;
  AppController c(host_, services());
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
  AppController c(host_, services());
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
  v->look = LineLook{"#FF0000FF", 4, 1};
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

// How much of each pixel of a grabbed window's middle cross-section the capsule covers, by the
// desktop's coordinate along the cross-section: the view's background (nearly transparent for a
// line, a faint white plate for a zone) taken out, and the zone's half strength undone.
std::map<int, double> crossSection(QWidget* view, QPoint origin, bool upright, double background,
                                   double strength) {
  const QImage img = view->grab().toImage();
  std::map<int, double> covered;
  const int n = upright ? img.width() : img.height();
  for (int i = 0; i < n; ++i) {
    const QColor c =
        upright ? img.pixelColor(i, img.height() / 2) : img.pixelColor(img.width() / 2, i);
    const double coverage = (c.alphaF() - background) / (strength * (1 - background));
    if (c.red() > c.green() + 32 && coverage > 0.25)
      covered[(upright ? origin.x() : origin.y()) + i] = std::round(coverage * 4) / 4;
  }
  return covered;
}

QRect pixels(const QRectF& frame) {
  return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}

// Hovering an empty gap previews the line a click would add: the same capsule on the same pixels
// of the desktop as the line window then draws, only fainter.
TEST(LineViewDrawing, ZonePreviewLightsThePixelsOfTheLineItWouldAdd) {
  struct Case {
    bool horizontal;
    double thickness;
    double height;
  };
  for (const Case& k : {Case{true, 1, 1}, Case{true, 3, 0.6}, Case{true, 2.5, 0.75},
                        Case{false, 1, 0.8}, Case{false, 4, 1}, Case{true, 12, 0.5}}) {
    SCOPED_TRACE(
        QStringLiteral("%1 %2 %3").arg(k.horizontal).arg(k.thickness).arg(k.height).toStdString());
    const Gap gap =
        k.horizontal ? Gap{kMail, 55.3, 850, 50, 48, 12} : Gap{kMail, 155.3, 4, 50, 48, 12};
    RenderInputs in;
    in.look = LineLook{"#FF0000FF", k.thickness, k.height};
    in.lines = {kMail};
    in.gaps = {gap};
    in.horizontal = k.horizontal;
    const std::vector<LinePlacement> plan = planLines(in);
    ASSERT_EQ(plan.size(), 1u);

    LineWindow line;
    line.line()->horizontal = k.horizontal;
    line.line()->look = plan[0].look;
    line.line()->lineLength = plan[0].lineLength;
    line.setFrame(pixels(plan[0].frame));

    ZonePanel zone;
    zone.zone()->gap = gap;
    zone.zone()->horizontal = k.horizontal;
    zone.zone()->setPreview(in.look);
    zone.zone()->setHovering(true);
    zone.setFrame(pixels(Geometry::zoneRect(gap, k.horizontal)));

    // Across the line, where a hairline must light whole pixels, exactly the same place.
    const QRectF previewed = zone.zone()->previewRect().translated(zone.geometry().topLeft());
    const QRectF drawnRect = line.line()->lineRect().translated(line.geometry().topLeft());
    if (k.horizontal) {
      EXPECT_EQ(previewed.left(), drawnRect.left());
      EXPECT_EQ(previewed.width(), drawnRect.width());
    } else {
      EXPECT_EQ(previewed.top(), drawnRect.top());
      EXPECT_EQ(previewed.height(), drawnRect.height());
    }
    const auto drawn = crossSection(line.line(), line.geometry().topLeft(), k.horizontal, 0, 1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(crossSection(zone.zone(), zone.geometry().topLeft(), k.horizontal, 0.03, 0.5), drawn);
  }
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

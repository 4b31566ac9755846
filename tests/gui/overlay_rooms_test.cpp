// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The overlay's rooms on their own, with no controller: the presenter places what a plan says and
// skips what it showed already; the edit session turns a zone's press and release into a stored
// line, and a lost press into nothing.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/windowing_overlay_system.h"
#include "gui/rgba_color.h"
#include "overlay/ui/edit_session.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/overlay_presenter.h"
#include "overlay/ui/zone_panel.h"
#include "settings/line_set.h"
#include "settings/string_order.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kNotes = "/Applications/Notes.app";

// Two gaps of a bottom Dock in the desktop's space, a line after Mail.
RenderInputs inputs() {
  RenderInputs in;
  in.look.colorHex = "#FF3B30FF";
  in.lines = {kMail};
  in.gaps = {Gap{kMail, 500, 841, 59, 48, 1}, Gap{kNotes, 549, 841, 59, 48, 1}};
  return in;
}

TEST(OverlayRooms, ThePresenterPlacesThePlanAndSkipsWhatItShowedAlready) {
  TempEnv env;
  WindowingOverlaySystem system;
  OverlayPresenter presenter(system, [] { return quint64(0); });
  RenderInputs in = inputs();
  ASSERT_TRUE(presenter.render(in));
  ASSERT_EQ(presenter.lineWindows().size(), 1u);
  LineWindow* line = presenter.lineWindows().at(kMail);
  EXPECT_EQ(line->geometry(), QRect(495, 843, 10, 55)) << "the planned frame, in pixels";
  EXPECT_EQ(toQColor(line->line()->look.color()), QColor(0xFF, 0x3B, 0x30));
  EXPECT_TRUE(presenter.zonePanels().empty()) << "no zones outside edit mode";

  const quint64 ops = presenter.windowOperations();
  EXPECT_FALSE(presenter.render(in)) << "the same plan again";
  EXPECT_EQ(presenter.windowOperations(), ops);
  presenter.forgetLastRender();
  EXPECT_TRUE(presenter.render(in));

  in.editing = true;
  ASSERT_TRUE(presenter.render(in));
  ASSERT_EQ(presenter.zonePanels().size(), 2u);
  EXPECT_TRUE(presenter.zonePanels()[0]->zone()->hasLine());
  EXPECT_EQ(presenter.zonePanels()[1]->windowTitle(), "kestrelle-zone " + kNotes);
}

// The count is of what the windows really did: placing windows already shown and already
// click-through as planned costs less than showing them did, and a drag's move is counted too.
TEST(OverlayRooms, TheWindowWorkCountedIsTheWorkTheWindowsDid) {
  TempEnv env;
  WindowingOverlaySystem system;
  OverlayPresenter presenter(system, [] { return quint64(0); });
  const RenderInputs in = inputs();
  ASSERT_TRUE(presenter.render(in));
  const quint64 first = presenter.windowOperations();
  ASSERT_GT(first, 0u);
  presenter.forgetLastRender();
  ASSERT_TRUE(presenter.render(in));
  const quint64 again = presenter.windowOperations() - first;
  EXPECT_GT(again, 0u) << "every window placed again";
  EXPECT_LT(again, first) << "nothing shown, nothing made click-through the second time";

  const quint64 before = presenter.windowOperations();
  presenter.moveLine(kMail, 0, QPointF(480, 843), 0.5);
  EXPECT_GT(presenter.windowOperations(), before);
  const quint64 moved = presenter.windowOperations();
  presenter.moveLine(kNotes, 0, QPointF(480, 843), 0.5);
  EXPECT_EQ(presenter.windowOperations(), moved) << "no window for Notes, nothing moved";
}

TEST(OverlayRooms, TheEditSessionCommitsAClickAndDropsALostPress) {
  TempEnv env;
  WindowingOverlaySystem system;
  OverlayPresenter presenter(system, [] { return quint64(0); });
  DockSnapshot dock;
  dock.gaps = inputs().gaps;
  dock.rect = QRectF(451, 841, 147, 59);
  EditSession session(presenter, dock);
  QObject::connect(&presenter, &OverlayPresenter::zonePressed, &session, &EditSession::press);
  QObject::connect(&presenter, &OverlayPresenter::zoneReleased, &session, &EditSession::release);
  QObject::connect(&presenter, &OverlayPresenter::zonePressLost, &session, &EditSession::cancel);
  QSignalSpy ended(&session, &EditSession::ended);
  LineSet::write({kMail});
  RenderInputs in = inputs();
  in.editing = true;
  presenter.render(in);
  ZoneView* notes = presenter.zonePanels()[1]->zone();

  // A click on Notes' empty zone adds its line.
  QTest::mouseClick(notes, Qt::LeftButton, Qt::NoModifier, QPoint(7, 30));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(sortedKeys(LineSet::read()), (QStringList{kMail, kNotes}));

  // A press whose zone hides before any release commits nothing.
  LineSet::write({kMail});
  QTest::mousePress(notes, Qt::LeftButton, Qt::NoModifier, QPoint(7, 30));
  EXPECT_TRUE(session.active());
  presenter.zonePanels()[1]->orderOut();
  EXPECT_FALSE(session.active());
  EXPECT_EQ(ended.count(), 2);
  EXPECT_EQ(sortedKeys(LineSet::read()), (QStringList{kMail}));
}

}  // namespace

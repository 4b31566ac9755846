// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A fourth Dock made through the registry, as a new host would be: its lines are drawn where its
// own items are, in the desktop's space, and its own arranger's sort and undo move them.
#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "overlay/ui/line_window.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "shelf_host.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// The middle of the gap after the n-th app on the shelf, in the desktop's space.
double gapAfter(int n) {
  return Shelf::Host::kLeft + (n + 1) * Shelf::Host::kIcon;
}

TEST(ShelfHost, MadeThroughTheRegistryItCarriesLinesThatFollowItsOwnSortAndUndo) {
  TempEnv env;
  DockHosts::add(Shelf::entry());
  const DockHostEntry* entry = DockHosts::find(QStringLiteral("shelf"));
  ASSERT_NE(entry, nullptr);
  const std::unique_ptr<DockHost> host = entry->make();
  auto& shelf = static_cast<Shelf::Host&>(*host);
  shelf.show({"Notes", "Mail", "Files"});
  const QString mail = QStringLiteral("title:Mail");
  Preferences::standard().setObject(kDefaultsKey, QStringList{mail});
  // The primary screen right of another: a frame taken as the Dock's own space would land 1440
  // points off.
  AppController c(*host, {.mainHeight = [] { return 900.0; },
                          .mainWidth = [] { return 1440.0; },
                          .primaryOrigin = [] { return QPointF(1440, 0); }});
  c.refresh();

  ASSERT_EQ(c.lineWindows().size(), 1u) << "no grant asked: its items are read";
  EXPECT_NEAR(c.lineWindows().at(mail)->geometry().center().x(), gapAfter(1), 2)
      << "after Mail, the second app, where the shelf put it";
  EXPECT_FALSE(c.model().canUndoSort());

  struct Step {
    const char* what;
    void (AppController::*act)();
    QStringList order;
    int mailAt;
    bool canUndo;
  };
  for (const Step& s : {
           Step{"sorted by its arranger",
                &AppController::sortByCategory,
                {"Files", "Mail", "Notes"},
                1,
                true},
           Step{"sorted again: nothing to do",
                &AppController::sortByCategory,
                {"Files", "Mail", "Notes"},
                1,
                true},
           Step{"undone", &AppController::undoSort, {"Notes", "Mail", "Files"}, 1, false},
       }) {
    SCOPED_TRACE(s.what);
    (c.*s.act)();
    c.refresh();
    EXPECT_EQ(shelf.titles(), s.order);
    ASSERT_EQ(c.lineWindows().size(), 1u);
    EXPECT_NEAR(c.lineWindows().at(mail)->geometry().center().x(), gapAfter(s.mailAt), 2);
    EXPECT_EQ(c.model().canUndoSort(), s.canUndo);
  }

  // Moved on the shelf itself, Mail takes its line along as the shelf tells of the change.
  shelf.show({"Mail", "Notes", "Files"});
  ASSERT_EQ(c.lineWindows().size(), 1u);
  EXPECT_NEAR(c.lineWindows().at(mail)->geometry().center().x(), gapAfter(0), 2);
}

}  // namespace

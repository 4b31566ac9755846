// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The one picture of an app, as the panel's preview and the simulated Dock load it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "fifo.h"
#include "icons/app_icon.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

TEST(AppIcon, ReadsTheBundlesPictureAndNeverBlocksOnAFifoInItsPlace) {
  TempEnv env;
  const QString resources = Paths::simPath("/Applications/Mail.app") + "/Contents/Resources";
  ASSERT_TRUE(QDir().mkpath(resources));
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(resources + "/icon.png"));
  EXPECT_EQ(AppIcon::bundleIcon("/Applications/Mail.app").size(), QSize(8, 8));

  // A plain blocking open of a FIFO for reading waits until a writer appears, so a loader that
  // opened this path without checking could hang.
  ASSERT_TRUE(makeFifo(resources + "/icon.png"));
  // Starts non-null, so the null check below passes only if the call really ran and assigned its
  // result.
  QPixmap icon(1, 1);
  EXPECT_TRUE(returnsWithoutBlocking(
      resources + "/icon.png", [&] { icon = AppIcon::bundleIcon("/Applications/Mail.app"); }));
  // The 8 by 8 picture loaded earlier from the same path must not be returned again.
  EXPECT_TRUE(icon.isNull());
}

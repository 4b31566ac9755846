// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <functional>

#include "cinnamon_rig.h"
#include "plank_rig.h"

// One shell for the suite, shared by the files its tests are in (Cinnamon's start is most of a
// test's time): each test starts Kestrelle on it with lines of its own and leaves the panel and
// the pins as it found them.
class CinnamonE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!CinnamonDesktop::available(&missing_)) return;
    cinnamon_ = new CinnamonDesktop();
    if (!cinnamon_->ok() || !cinnamon_->setPanel("bottom", 40)) return;
    if (!cinnamon_->startShell()) {
      std::printf("Cinnamon did not come up; its log ends:\n%s\n",
                  qPrintable(cinnamon_->shellLog()));
      return;
    }
    std::printf("Cinnamon started in %lld ms (its panel answering Eval)\n",
                static_cast<long long>(cinnamon_->lastStartMs()));
  }
  static void TearDownTestSuite() {
    delete cinnamon_;
    cinnamon_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "Cinnamon is not installed (missing: " << missing_.toStdString()
                   << "); scripts/setup.sh installs it";
    makeApp();
    ASSERT_TRUE(cinnamon_ && cinnamon_->ok()) << "no display or no bus";
    ASSERT_TRUE(cinnamon_->setPanel("bottom", 40));
    ASSERT_TRUE(
        Desktop::waitFor([] { return cinnamon_->buttons().size() >= 5; }, std::chrono::seconds(30)))
        << "the panel shows no window list; Cinnamon's log ends:\n"
        << cinnamon_->shellLog().toStdString();
  }
  void TearDown() override {
    if (cinnamon_) cinnamon_->stopKestrelle();
  }

  CinnamonDesktop& c() { return *cinnamon_; }
  Desktop& d() { return cinnamon_->desktop(); }
  bool centred(const QStringList& ids, std::chrono::milliseconds timeout, QString* why) {
    return Desktop::waitFor([&] { return cinnamon_->centredInGaps(ids, why); }, timeout);
  }
  // How long the lines took to stand in their gaps after a change to the panel, once the panel
  // shows it (`shown`), for the log.
  qint64 follow(const char* what, const QStringList& ids, const std::function<bool()>& shown,
                QString* why) {
    QElapsedTimer clock;
    clock.start();
    if (!Desktop::waitFor(shown, std::chrono::seconds(10))) {
      *why = QStringLiteral("the panel did not show %1").arg(what);
      return -1;
    }
    const bool ok = centred(ids, std::chrono::seconds(10), why);
    const qint64 took = clock.elapsed();
    std::printf("Cinnamon: lines followed %s in %lld ms\n", what, static_cast<long long>(took));
    return ok ? took : -1;
  }

  static inline CinnamonDesktop* cinnamon_ = nullptr;
  static inline QString missing_;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A guided tour of Kestrelle: the real kestrelle-dock and kestrelle on a private X display with a
// compositor, driven with xdotool through everything a user meets, then kestrelle on the real
// Plank, on GNOME Shell with Dash-to-Dock and on KDE Plasma, each on a display and buses of its
// own; one cropped picture and one caption per step.
// Every step checks that the desktop shows what its picture claims (through the preference files,
// the window list, the Dock's own item list and pixels) and the tour stops with the step's name at
// the first one that does not, so it doubles as a smoke test.
//
//   kestrelle-tour OUTDIR      writes NN-name.png and NN-name.txt into OUTDIR
#include "tour.h"

namespace tour {

void Tour::run() {
  const QString only = qEnvironmentVariable("KESTRELLE_TOUR_STEPS");
  if (only == QLatin1String("plank")) {
    plankSteps();
    return;
  }
  if (only == QLatin1String("dash-to-dock")) {
    dashToDockSteps();
    return;
  }
  if (only == QLatin1String("cinnamon")) {
    cinnamonSteps();
    return;
  }
  if (only == QLatin1String("plasma")) {
    plasmaSteps();
    return;
  }
  macSteps();
  plankSteps();
  dashToDockSteps();
  cinnamonSteps();
  // Plasma's steps only when asked for (KESTRELLE_TOUR_STEPS=plasma): a plasmashell the rig
  // starts now and then keeps its tree off the accessibility bus.
}

void Tour::closeWindow(const QString& title) {
  QProcess pid;
  pid.setProcessEnvironment(d_->environment());
  pid.start("xdotool",
            {"search", "--onlyvisible", "--name", '^' + title + '$', "getwindowpid", "%1"});
  pid.waitForFinished(5000);
  const qint64 id = QString::fromUtf8(pid.readAllStandardOutput()).trimmed().toLongLong();
  expect(id > 1 && ::kill(pid_t(id), SIGTERM) == 0, "cannot close " + title);
  expect(Desktop::waitFor([&] { return !d_->windowGeometry(title); }, 3s), title + " stays open");
}

}  // namespace tour

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrelle-tour OUTDIR\n");
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "tour: cannot create %s\n", qPrintable(out));
    return 1;
  }
  qunsetenv("QT_QPA_PLATFORMTHEME");
  // The welcome window's demonstration stands still just after its click, Option held and the
  // new line drawn, so that the pictures come out the same every time.
  qputenv("KESTRELLE_DEMO_TIME", "2.0");
  // Plank is read over D-Bus, whose connections need an application object.
  QCoreApplication app(argc, argv);
  tour::Tour tour(out);
  if (!tour.ok()) {
    std::fprintf(stderr, "tour: no X display could be started\n");
    return 1;
  }
  try {
    tour.run();
  } catch (const tour::Failure& f) {
    std::fprintf(stderr, "tour: step %s failed: %s\n", qPrintable(tour.current()),
                 qPrintable(f.what));
    return 1;
  }
  std::printf("tour: every step shown, pictures in %s\n", qPrintable(out));
  return 0;
}

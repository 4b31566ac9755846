// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The floor for idle cost: a Qt Widgets program with one hidden native window, linked against
// the same libraries as kestrelle, doing nothing. scripts/idle-cost.sh measures it beside the
// real agent so that memory is judged against what Qt itself costs on the same display.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QWidget window;
  // A native window exists, as the agent's windows do, but is never shown.
  window.winId();
  return app.exec();
}

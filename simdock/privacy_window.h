// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kestrelle::simdock {

// The simulated privacy settings: one switch per app that may ask for accessibility, written
// straight to the privacy record. Follows changes made elsewhere (kestrelle-dock --privacy).
class PrivacyWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PrivacyWindow(QWidget* parent = nullptr);

 private:
  void refresh();

  QVBoxLayout* switches_;
  QStringList shown_;
};

}  // namespace kestrelle::simdock

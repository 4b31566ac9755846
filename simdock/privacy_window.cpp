// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "privacy_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/trust.h"
#include "settings/prefs_store.h"

namespace kestrelle::simdock {
namespace {

// Kestrelle itself, and every identifier the record names, whatever its state.
QStringList knownApps() {
  QStringList ids{QString::fromLatin1(kBundleIdentifier)};
  // Fetched as a plain object and not as a string array, so that the loop can judge each entry by
  // itself and pass over one that is not a string.
  const QVariant record = Preferences::domain(QString::fromLatin1(kPrivacyDomain))
                              .objectForKey(QString::fromLatin1(kPrivacyAccessibilityKey));
  for (const QVariant& entry : record.toList()) {
    if (entry.typeId() == QMetaType::QString && !ids.contains(entry.toString()))
      ids.append(entry.toString());
  }
  return ids;
}

}  // namespace

PrivacyWindow::PrivacyWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Privacy & Security — Accessibility"));
  auto* layout = new QVBoxLayout(this);
  auto* intro =
      new QLabel(QStringLiteral("Allow the applications below to control your computer."));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  switches_ = new QVBoxLayout();
  layout->addLayout(switches_);
  layout->addStretch();
  resize(420, 220);

  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &PrivacyWindow::refresh);
  timer->start(1000);
  // Fills the window at once; otherwise it would stay without switches until the first tick a
  // second later.
  refresh();
}

void PrivacyWindow::refresh() {
  const QStringList ids = knownApps();
  for (const QString& id : ids) {
    // Switches are added but not taken away, so an app whose access was just revoked keeps its
    // switch and can be allowed again.
    if (shown_.contains(id)) continue;
    auto* box = new QCheckBox(id, this);
    // The name carries the identifier to the loop below, which looks up the state of each box by
    // it.
    box->setObjectName(id);
    connect(box, &QCheckBox::toggled, this, [id](bool on) { Trust::setTrusted(id, on); });
    switches_->addWidget(box);
    shown_.append(id);
  }
  for (QCheckBox* box : findChildren<QCheckBox*>()) {
    const bool trusted = Trust::isProcessTrusted(box->objectName());
    if (box->isChecked() != trusted) {
      // Without the blocker, showing a change made elsewhere would fire toggled and write the
      // record again.
      const QSignalBlocker quiet(box);
      box->setChecked(trusted);
    }
  }
}

}  // namespace kestrelle::simdock

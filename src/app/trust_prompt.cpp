// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/trust_prompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace kestrelle {

// Keeps one message box, built on the first show() and reused afterwards, and runs the settings
// callback when its accept button is clicked.
TrustPrompt::TrustPrompt(DockAccess::Prompt text, std::function<void()> openSettings)
    : text_(std::move(text)), openSettings_(std::move(openSettings)) {}

TrustPrompt::~TrustPrompt() {
  delete box_;
}

void TrustPrompt::show() {
  if (!box_) {
    box_ = new QMessageBox();
    box_->setIcon(QMessageBox::Information);
    box_->setWindowTitle(text_.title);
    box_->setText(text_.text);
    box_->setInformativeText(text_.informative);
    QPushButton* open = box_->addButton(text_.button, QMessageBox::AcceptRole);
    box_->addButton(QCoreApplication::translate("TrustPrompt", "Deny"), QMessageBox::RejectRole);
    box_->setDefaultButton(open);
    box_->setWindowModality(Qt::NonModal);
    box_->setAttribute(Qt::WA_DeleteOnClose, false);
    // The lambda holds this, which is valid because the destructor deletes the box, and the
    // connection with it. Deny, or an empty openSettings_, only closes the box.
    QObject::connect(box_, &QMessageBox::buttonClicked, box_, [this, open](QAbstractButton* b) {
      if (b == open && openSettings_) openSettings_();
    });
  }
  box_->show();
  box_->raise();
  box_->activateWindow();
}

}  // namespace kestrelle

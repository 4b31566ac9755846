#include "app/trust_prompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace kestrelle {

TrustPrompt::TrustPrompt(std::function<void()> openSettings)
    : openSettings_(std::move(openSettings)) {}

TrustPrompt::~TrustPrompt() {
  delete box_;
}

void TrustPrompt::show() {
  if (!box_) {
    box_ = new QMessageBox();
    box_->setIcon(QMessageBox::Information);
    box_->setWindowTitle(QStringLiteral("Accessibility Access"));
    box_->setText(QStringLiteral(
        "\u201CKestrelle\u201D would like to control this computer using accessibility "
        "features."));
    box_->setInformativeText(QStringLiteral(
        "Kestrelle reads the positions of the Dock\u2019s icons to draw its lines between them. "
        "Grant access in Privacy & Security, Accessibility, in System Settings."));
    QPushButton* open =
        box_->addButton(QStringLiteral("Open System Settings"), QMessageBox::AcceptRole);
    box_->addButton(QStringLiteral("Deny"), QMessageBox::RejectRole);
    box_->setDefaultButton(open);
    box_->setWindowModality(Qt::NonModal);
    box_->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(box_, &QMessageBox::buttonClicked, box_, [this, open](QAbstractButton* b) {
      if (b == open && openSettings_) openSettings_();
    });
  }
  box_->show();
  box_->raise();
  box_->activateWindow();
}

}  // namespace kestrelle

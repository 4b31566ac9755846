// The status item's panel: opened and closed from the item, hung below it, closed by a click
// elsewhere.
#include <QApplication>
#include <QColorDialog>
#include <QCursor>

#include "app/app_controller.h"
#include "app/popover.h"
#include "app/status_item.h"
#include "panel/ui/panel_view.h"
#include "platform/login_item.h"

namespace kestrelle {

void AppController::togglePanel() {
  if (popover_ && popover_->isVisible()) {
    closePopover();
    return;
  }
  showPanel();
}

void AppController::showPanel() {
  if (!statusItem_) return;
  model_.setOpenAtLogin(LoginItem::isEnabled());
  refresh();
  if (!popover_) {
    panel_ = new PanelView(model_);
    popover_ = std::make_unique<Popover>(panel_);
  }
  panel_->syncFromStore();
  popover_->showBelow(statusItem_->anchor());
}

void AppController::closePopover() {
  if (popover_) popover_->close();
}

void AppController::clickedAnywhere() {
  if (!popover_ || !popover_->isVisible()) return;
  // The status item toggles the panel itself; the colour dialog works beside it.
  QList<QRect> spared;
  if (statusItem_) spared.append(statusItem_->anchor());
  if (colorDialog_ && colorDialog_->isVisible()) spared.append(colorDialog_->frameGeometry());
  popover_->pressedAt(QCursor::pos(), spared);
}

}  // namespace kestrelle

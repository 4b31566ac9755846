// The refresh and render cycle: follow the Dock and the settings, place one window per line.
#include <QGuiApplication>

#include "app/app_controller.h"
#include "dock/dock_reader.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/x11_support.h"
#include "settings/line_settings.h"

namespace kestrelle {

void AppController::refresh() {
  if (batchUpdating_) return;

  std::optional<std::vector<DockItem>> read;
  if (services_.accessibility && services_.isTrusted && services_.isTrusted()) {
    read = DockReader::items(*services_.accessibility);
  }
  if (!read || read->empty()) {
    // Orientation, Dock rectangle, icon size and the spacer state keep their last values.
    items_.clear();
    gaps_.clear();
  } else {
    items_ = std::move(*read);
    horizontal_ = Geometry::isHorizontal(items_);
    gaps_ = Geometry::gaps(items_, horizontal_);
    dockRect_ = Geometry::toAppKit(Geometry::unionOfFrames(items_), mainHeight());
    if (const std::optional<double> size = Geometry::iconSize(items_)) iconSize_ = *size;
    syncSpacers();
  }
  render();
}

RenderInputs AppController::readRenderInputs() const {
  RenderInputs in;
  in.colorHex = LineSettings::colorHex();
  in.thickness = LineSettings::thickness();
  in.height = LineSettings::height();
  in.styles = LineStyles::all();
  in.editing = editing_;
  in.lines = selected();
  in.gaps = gaps_;
  in.horizontal = horizontal_;
  in.mainHeight = mainHeight();
  return in;
}

void AppController::render() {
  const RenderInputs in = readRenderInputs();
  QString signature = renderSignature(in);
  if (signature == lastRender_) return;
  lastRender_ = std::move(signature);

  const bool compositor = x11::compositorRunning();
  std::map<QString, LineWindow*> drawn;
  for (const LinePlacement& placement : planLines(in)) {
    LineWindow* window = nullptr;
    if (auto it = lineWindows_.find(placement.key); it != lineWindows_.end()) {
      window = it->second;
      lineWindows_.erase(it);
    } else {
      window = new LineWindow();
      window->setWindowTitle(QStringLiteral("kestrelle-line ") + placement.key);
    }
    applyLine(window, placement, compositor);
    drawn.emplace(placement.key, window);
  }
  // Whatever was not carried over lost its gap.
  for (auto& [key, window] : lineWindows_) {
    window->orderOut();
    ++windowOps_;
    window->deleteLater();
  }
  lineWindows_ = std::move(drawn);

  // Lines last, so that at the shared level each line lies in front of the zone beneath it.
  for (auto& [key, window] : lineWindows_) {
    window->orderFront();
    ++windowOps_;
  }
  x11::flush();
}

void AppController::applyLine(LineWindow* window, const LinePlacement& placement, bool compositor) {
  // Undoes the dimming of a line that a drag had marked for removal.
  window->setWindowOpacity(1.0);
  LineView* view = window->line();
  view->controller = this;
  view->key = placement.key;
  view->horizontal = horizontal_;
  view->lineLength = placement.lineLength;
  view->color = QColor::fromRgbF(
      static_cast<float>(placement.color.r), static_cast<float>(placement.color.g),
      static_cast<float>(placement.color.b), static_cast<float>(placement.color.a));
  view->thickness = placement.thickness;
  window->setIgnoresMouseEvents(placement.ignoresMouse);
  // Rounded position and size, not the enclosing pixels: a 10-point window stays 10 pixels wide.
  const QRectF frame = Geometry::toScreen(placement.frame, mainHeight());
  window->setFrame(
      QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
  window->updateShape(compositor);
  windowOps_ += 4;
}

}  // namespace kestrelle

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/ui/style_preview.h"

#include <QPainter>
#include <cmath>

#include "gui/capsule.h"
#include "gui/rgba_color.h"
#include "icons/app_icon.h"
#include "panel/style_preview_layout.h"

namespace kestrelle {

namespace L = StylePreviewLayout;

// Draws a sample strip of Dock icons with lines between them, in the style last given to set().
// Both sizeHint and paintEvent compute the layout afresh from the same stored values, so the size
// asked for and the picture agree. The paths here are the icons from left to right.
const char* const StylePreview::apps[6] = {
    "/System/Library/CoreServices/Finder.app", "/System/Applications/Maps.app",
    "/System/Applications/Mail.app",           "/System/Applications/Calendar.app",
    "/System/Applications/Notes.app",          "/System/Applications/Photos.app"};

StylePreview::StylePreview(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StylePreview::set(const LineLook& look, bool spaced, double dockIconSize) {
  if (look == look_ && spaced == spaced_ && dockIconSize == dockIconSize_) return;
  look_ = look;
  spaced_ = spaced;
  dockIconSize_ = dockIconSize;
  // The size hint depends on these values, so the parent layout has to ask for it again; update()
  // alone would only repaint.
  updateGeometry();
  update();
}

QSize StylePreview::sizeHint() const {
  const L::Layout l = L::layout(dockIconSize_, look_.thickness, look_.height, spaced_);
  // Rounded up, so that a fractional width or height is not cut off at the edge.
  return QSize(int(std::ceil(l.rowWidth + 2 * L::padding)), int(std::ceil(l.stripHeight)));
}

void StylePreview::paintEvent(QPaintEvent*) {
  const L::Layout l = L::layout(dockIconSize_, look_.thickness, look_.height, spaced_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF strip(0, (height() - l.stripHeight) / 2, width(), l.stripHeight);
  p.setBrush(QColor::fromRgbF(0.09f, 0.09f, 0.09f));
  p.drawRoundedRect(strip, 16, 16);

  // The row is centred in the strip, icons vertically centred.
  double x = (width() - l.rowWidth) / 2;
  const double midY = strip.center().y();
  // The index also runs through apps, so iconCount must not exceed its six entries.
  for (int i = 0; i < L::iconCount; ++i) {
    AppIcon::paint(p, QRectF(x, midY - L::image / 2, L::image, L::image),
                   QString::fromLatin1(apps[i]));
    x += L::image;
    // Gaps lie only between icons, so the last icon has none to read.
    if (i == L::iconCount - 1) break;
    const double gap = l.gaps[std::size_t(i)];
    // The line is centred in its gap: with x at 100 and a gap of 20 it stands at 110. A zero width
    // or height draws no line, but the gap still counts.
    if (L::linesAfter[std::size_t(i)] && l.lineWidth > 0 && l.lineHeight > 0) {
      Capsule::paint(p,
                     Capsule::rect(QPointF(x + gap / 2, midY), l.lineWidth, l.lineHeight, true,
                                   devicePixelRatioF()),
                     toQColor(look_.color()));
    }
    x += gap;
  }
}

}  // namespace kestrelle

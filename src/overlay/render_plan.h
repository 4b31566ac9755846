#pragma once

#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "overlay/geometry.h"
#include "settings/line_settings.h"

namespace kestrelle {

// Everything a render shows, read once per render.
struct RenderInputs {
  QString colorHex;        // LineSettings::colorHex()
  double thickness = 1.0;  // LineSettings::thickness()
  double height = 1.0;     // LineSettings::height()
  StyleMap styles;         // LineStyles::all()
  bool editing = false;
  QSet<QString> lines;  // the stored line set
  std::vector<Gap> gaps;
  bool horizontal = true;
  double mainHeight = 0;
};

// Changes whenever anything the render would show changes; the order in which keys are stored
// never matters.
QString renderSignature(const RenderInputs& in);

// One line window as the render places it.
struct LinePlacement {
  QString key;
  QRectF frame;  // window space
  Rgba color;
  double thickness = 1.0;
  double lineLength = 0;
  bool ignoresMouse = false;
  bool operator==(const LinePlacement&) const = default;
};

// The line windows, in gap order: one per stored line that has a gap.
std::vector<LinePlacement> planLines(const RenderInputs& in);

}  // namespace kestrelle

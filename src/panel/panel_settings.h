#pragma once

#include <QString>

namespace kestrelle {

// The global line settings as the panel shows them: the stored values as they are, unclamped,
// with their defaults only while a key is missing.
struct PanelSettings {
  QString colorHex = QStringLiteral("#FFFFFFFF");
  double thickness = 1.0;
  double height = 1.0;
  bool operator==(const PanelSettings&) const = default;
  static PanelSettings read();
};

}  // namespace kestrelle

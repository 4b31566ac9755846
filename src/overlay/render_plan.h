// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "overlay/geometry.h"
#include "settings/line_look.h"
#include "settings/line_settings.h"

namespace kestrelle {

// Everything a render shows, read once per render. Frames and gaps are in the desktop's space.
struct RenderInputs {
  LineLook look;    // LineLook::global()
  StyleMap styles;  // LineStyles::all()
  bool editing = false;
  QSet<QString> lines;  // the stored line set
  std::vector<Gap> gaps;
  bool horizontal = true;
  // No line is drawn thicker than its gap: for a Dock that cannot make room with spacers.
  bool withinGaps = false;
};

// A number as a signature compares it: a value that is not a number equals itself, so a NaN that
// reached a setting never makes every tick look like a change.
struct SignatureNumber {
  double value = 0;
  bool operator==(const SignatureNumber& other) const;
};

// Everything the render would show, to compare with the last render's; equal exactly when nothing
// on screen would change. The order in which keys are stored never matters.
struct RenderSignature {
  struct GapMark {
    QString leftKey;
    SignatureNumber center, crossMin, crossSpan, width;
    int dock = 0;
    bool operator==(const GapMark&) const = default;
  };
  QString colorHex;
  SignatureNumber thickness, height;
  QString styles;  // LineStyles::signatureOf
  bool editing = false;
  QSet<QString> lines;
  std::vector<GapMark> gaps;
  bool horizontal = true;
  bool withinGaps = false;
  bool operator==(const RenderSignature&) const = default;
};

RenderSignature renderSignature(const RenderInputs& in);

// One line window as the render places it.
struct LinePlacement {
  QString key;
  QRectF frame;   // the desktop's space
  LineLook look;  // the line's own, as drawn; its thickness kept within its gap where it must be
  double lineLength = 0;
  bool ignoresMouse = false;
  int dock = 0;  // the dock it stands on, where each monitor has one
  bool operator==(const LinePlacement&) const = default;
};

// The line windows, in gap order: one per stored line that has a gap, on each dock where a desktop
// shows one per monitor.
std::vector<LinePlacement> planLines(const RenderInputs& in);

}  // namespace kestrelle

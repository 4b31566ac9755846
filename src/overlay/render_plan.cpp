// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/render_plan.h"

#include <algorithm>
#include <cmath>

namespace kestrelle {

bool SignatureNumber::operator==(const SignatureNumber& other) const {
  return value == other.value || (std::isnan(value) && std::isnan(other.value));
}

RenderSignature renderSignature(const RenderInputs& in) {
  RenderSignature s;
  s.colorHex = in.look.colorHex;
  s.thickness = {in.look.thickness};
  s.height = {in.look.height};
  s.styles = LineStyles::signatureOf(in.styles);
  s.editing = in.editing;
  s.lines = in.lines;
  s.gaps.reserve(in.gaps.size());
  for (const Gap& g : in.gaps)
    s.gaps.push_back({g.leftKey, {g.center}, {g.crossMin}, {g.crossSpan}, {g.width}, g.dock});
  s.horizontal = in.horizontal;
  s.withinGaps = in.withinGaps;
  return s;
}

std::vector<LinePlacement> planLines(const RenderInputs& in) {
  std::vector<LinePlacement> plan;
  for (const Gap& g : in.gaps) {
    if (!in.lines.contains(g.leftKey)) continue;
    const auto it = in.styles.find(g.leftKey);
    const LineStyle* style = it == in.styles.end() ? nullptr : &it->second;

    LinePlacement p;
    p.key = g.leftKey;
    p.dock = g.dock;
    p.look = in.look.drawnWith(style);
    p.lineLength = p.look.height * g.lineLength();
    // Never over an icon: at most the room between the two icons, never less than a hairline.
    if (in.withinGaps && g.width > 0)
      p.look.thickness = std::max(0.5, std::min(p.look.thickness, g.width));
    p.frame = Geometry::lineHitRect(g, in.horizontal, p.look.thickness, p.lineLength);
    p.ignoresMouse = in.editing;

    // One window per key and dock: when two gaps of a dock share a key, the window ends at the
    // later one.
    const auto same = std::find_if(plan.begin(), plan.end(), [&](const LinePlacement& q) {
      return q.key == p.key && q.dock == p.dock;
    });
    if (same != plan.end()) {
      *same = p;
    } else {
      plan.push_back(p);
    }
  }
  return plan;
}

}  // namespace kestrelle

#include "overlay/render_plan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dock/item_key.h"

namespace kestrelle {
namespace {

// The lines in scalar order, joined. Asked on every tick, almost always for the set of last time:
// comparing the sets costs far less than sorting again.
QString linesText(const QSet<QString>& set) {
  static std::optional<std::pair<QSet<QString>, QString>> last;
  if (!last || last->first != set) {
    QStringList lines(set.cbegin(), set.cend());
    std::sort(lines.begin(), lines.end(), scalarLess);
    last.emplace(set, lines.join(u','));
  }
  return last->second;
}

}  // namespace

QString renderSignature(const RenderInputs& in) {
  const QString style = in.colorHex + u'|' + formatNumber(in.thickness) + u'|' +
                        formatNumber(in.height) + u'|' + LineStyles::signatureOf(in.styles);

  QStringList gaps;
  gaps.reserve(qsizetype(in.gaps.size()));
  for (const Gap& g : in.gaps) {
    gaps.append(g.leftKey + u'@' + formatNumber(g.center) + u',' + formatNumber(g.crossMin) + u',' +
                formatNumber(g.crossSpan));
  }

  return QStringList{style, in.editing ? QStringLiteral("true") : QStringLiteral("false"),
                     linesText(in.lines), gaps.join(u';'), formatNumber(in.mainHeight)}
      .join(u'|');
}

std::vector<LinePlacement> planLines(const RenderInputs& in) {
  const Rgba globalColor = colorFromHex(in.colorHex).value_or(Rgba{});
  std::vector<LinePlacement> plan;
  for (const Gap& g : in.gaps) {
    if (!in.lines.contains(g.leftKey)) continue;
    const auto it = in.styles.find(g.leftKey);
    const LineStyle* style = it == in.styles.end() ? nullptr : &it->second;

    LinePlacement p;
    p.key = g.leftKey;
    p.lineLength = LineStyles::heightFor(style, in.height) * g.lineLength();
    p.thickness = LineStyles::thicknessFor(style, in.thickness);
    p.color = LineStyles::colorFor(style, globalColor);
    p.frame = Geometry::toAppKit(Geometry::lineHitRect(g, in.horizontal, p.thickness, p.lineLength),
                                 in.mainHeight);
    p.ignoresMouse = in.editing;

    // One window per key: when two gaps share a key, the window ends at the later one.
    const auto same = std::find_if(plan.begin(), plan.end(),
                                   [&](const LinePlacement& q) { return q.key == p.key; });
    if (same != plan.end()) {
      *same = p;
    } else {
      plan.push_back(p);
    }
  }
  return plan;
}

}  // namespace kestrelle

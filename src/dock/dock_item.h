// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QString>
#include <optional>

namespace kestrelle {

inline constexpr char kSeparatorSubrole[] = "AXSeparatorDockItem";
inline constexpr char kSpacerSubrole[] = "AXSpacerDockItem";
// The Dock's icon size, in points, until a Dock has been read.
inline constexpr double kDefaultIconSize = 46.0;

// One item of the running Dock, in the order the Dock shows its items.
struct DockItem {
  QString key;                  // the item key: the standardised path, a URL of another scheme
                                // than file as it is, or "title:" + title
  QString title;                // empty when the item has none
  QString subrole;              // empty when none
  std::optional<QString> path;  // present exactly when the item has a file URL
  // Points: accessibility space as read; the refresh moves it into the desktop's space once.
  QRectF frame;
  // Which of the host's docks shows it, where a desktop shows one dock per monitor: items of one
  // dock are next to each other in the list, and no gap lies between two docks. 0 where there is
  // one.
  int dock = 0;

  bool isSeparator() const { return subrole == QLatin1String(kSeparatorSubrole); }
  bool isSpacer() const { return subrole == QLatin1String(kSpacerSubrole); }
  bool operator==(const DockItem&) const = default;
};

}  // namespace kestrelle

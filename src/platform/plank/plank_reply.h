// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// What Plank answers on its D-Bus interface, decoded into plain values. Each decoder takes the
// reply's arguments as QtDBus delivers them and refuses anything but the exact types Plank sends
// and values a dock on a real screen can have; a refused reply is treated like no reply.
namespace kestrelle::Plank {

Q_DECLARE_LOGGING_CATEGORY(lcPlank)

inline constexpr char kService[] = "net.launchpad.plank";
inline constexpr char kInterface[] = "net.launchpad.plank.Items";
inline constexpr char kDockPath[] = "/net/launchpad/plank/dock1";

// GTK's GtkPositionType, which Plank uses for its screen edge.
enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// A dock with more items than this is not one whose gaps anyone can see, and every item costs a
// round trip: such a list is refused whole rather than read in part.
inline constexpr int kMaxItems = 512;
// X11 places windows at 16-bit coordinates; anything beyond is not on a screen.
inline constexpr int kMaxCoordinate = 32767;
// A URI longer than this is no desktop file or docklet Plank made.
inline constexpr int kMaxUriLength = 4096;

struct Hover {
  bool found = false;  // Plank knows the item; the rest is meaningful only then
  int x = 0;
  int y = 0;
  Edge edge = Edge::Bottom;
  bool operator==(const Hover&) const = default;
};

// GetPersistentApplications / GetTransientApplications: one string list ("as") of non-empty URIs.
std::optional<QStringList> decodeUris(const QVariantList& arguments);
// GetCount: one int32 between 0 and kMaxItems.
std::optional<int> decodeCount(const QVariantList& arguments);
// Add / Remove: one boolean.
std::optional<bool> decodeFlag(const QVariantList& arguments);
// GetHoverPosition: (int32 x, int32 y, int32 position, boolean ok). An item Plank does not know
// decodes as not found; coordinates off any screen or an unknown edge do not decode.
std::optional<Hover> decodeHover(const QVariantList& arguments);

// The D-Bus signature of what was received, for the one log line about a reply that does not
// decode.
QString describe(const QVariantList& arguments);

std::optional<Edge> edgeFromName(const QString& name);  // "bottom", "left", ... as in the settings

}  // namespace kestrelle::Plank

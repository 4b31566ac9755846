#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "dock/category_sort.h"
#include "dock/write_plan.h"

// Sorting a dock whose order is a list of launcher files (Plank) by category, and undoing it, with
// the same plans as the simulated Dock (category_sort.h). The dock keeps its order as a list of
// file names ("dock-items") beside a folder of launcher files; only the list is ever rewritten,
// never a file, and the dock is restarted to show it. Docklets and entries that are not launchers
// keep their places in the list; launchers fill the other places in their new order.
namespace kestrelle::LauncherSort {

// The undo snapshot, in Kestrelle's own settings: a snapshot of the simulated Dock's under its own
// key must never be written back to this dock, nor this one to that.
inline constexpr char undoKey[] = "plankSortUndo";
inline constexpr char backupFileName[] = "plank-launchers-before-sort.plist";
// The tile field that names a launcher's file in the list.
inline constexpr char fileField[] = "plank-dock-item";

// The dock process as found before a rewrite, so it can be started again as it was.
struct Process {
  qint64 pid = 0;
  QStringList arguments;    // its command line, the program first as it was given
  QStringList environment;  // NAME=value
  QString workingDirectory;
  QString executable;  // the program file it runs (/proc/PID/exe)
};

// Whether the process runs Plank's own program: only then is it ended and started again. Another
// program that took Plank's name on the bus is not ours to end.
bool isPlank(const Process& process);

// What the dock and the system provide; the real one speaks GSettings and /proc, tests use a
// stand-in.
class Store {
 public:
  virtual ~Store() = default;
  // The dock's list of launcher file names; absent when it cannot be read.
  virtual std::optional<QStringList> dockItems() = 0;
  // False when the list was not written (the dock then keeps the one it had).
  virtual bool setDockItems(const QStringList& names) = 0;
  // The folder of launcher files.
  virtual QString launchersFolder() const = 0;
  // The launchers' URIs in the order the running dock shows them; absent when no dock answers.
  // This, not the list, is the current order: the dock writes its list late (not at all until it
  // first saves, nor for a launcher added over its own interface).
  virtual std::optional<QStringList> shownOrder() = 0;
  // The dock running as this user now, or absent.
  virtual std::optional<Process> running() = 0;
  enum class Restart {
    Restarted,     // ended (or found gone) and started again with its command line
    Gone,          // it had already quit and another dock runs in its place: nothing was started
    WouldNotQuit,  // not asked to quit (stopped, or the signal refused): running as it was
    Pending,       // asked to quit and still running: started again as soon as it quits
    NotStarted,    // ended, but did not start again
  };
  virtual Restart restart(const Process& process) = 0;
};

// One entry of the dock's list, read from its file.
struct Entry {
  QString name;           // the file's name in the folder
  QString uri;            // its Launcher= value
  QByteArray bytes;       // the file as it is
  bool launcher = false;  // a file: URI, rather than a docklet's
};

// The Launcher= value of a launcher file's [PlankDockItemPreferences] group; absent when the file
// is not UTF-8 text, has no such group or no such key.
std::optional<QString> launcherUri(const QByteArray& bytes);

// The list with the movable entries (`movable` holds their names) replaced, place by place, by
// `order`; every other entry stays where it is. Surplus names of `order` go to the end, places
// left over are dropped.
QStringList placeInto(const QStringList& list, const QSet<QString>& movable,
                      const QStringList& order);

struct Outcome {
  bool changed = false;  // the list was rewritten and the lines with it
  // Why nothing could be done, for the user; empty when there was nothing to do or it was done.
  QString failure;
  QString detail;
};

// The stores a plan writes beside the lines and Kestrelle's own settings (write_plan.h): the
// dock's list of file names, and the backup (backupPath()), which is written only where there is
// none: an existing one, whatever it holds, is the user's first state and stays.
inline constexpr char dockItemsTarget[] = "plank:dock-items";
inline constexpr char backupTarget[] = "plank:backup";

// What the rules decide on, as read before the plan.
struct Snapshot {
  QStringList listed;  // the list as the dock keeps it
  // The list, then launcher files it does not name, in the order the dock shows them; each one
  // read into `entries`, in the same order.
  QStringList names;
  std::vector<Entry> entries;
  QSet<QString> lines;
  std::optional<QVariantMap> styles;
  QVariant undo;                         // the stored undo snapshot, invalid when there is none
  CategorySort::Categorizer categoryOf;  // a launcher's category from its tile
};

struct Planned {
  enum class Kind {
    nothing,   // the list and the lines are as the plan would leave them, or nothing to undo
    oneGroup,  // a sort that would only take away the lines: refused before anything is written
    writes,
  };
  Kind kind = Kind::nothing;
  // Up to the dock's restart, which shows the new list.
  WritePlan::Plan plan;
  // When the dock quit or would not quit after its list was written: the list first, and
  // Kestrelle's settings only once it is back (they must follow a list that stays new).
  WritePlan::Plan putBack;
  // Once the dock shows the list, or keeps it: an undo's snapshot removed.
  WritePlan::Plan finish;
};

// Regroups the launchers by category with a line after each group but the last: the backup
// first, then the snapshot for undo, then the list; the lines follow.
Planned planSort(const Snapshot& now);

// Puts back the order and lines of the undo snapshot, keeping launchers and lines added since the
// sort (a launcher whose file has gone since stays gone); the snapshot is removed last.
Planned planUndo(const Snapshot& now);

// <Application Support>/Kestrelle/plank-launchers-before-sort.plist: the list and every listed
// file's bytes, written before the first change and never again.
QString backupPath();

}  // namespace kestrelle::LauncherSort

#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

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

// Regroups the launchers by category with a line after each group but the last, after keeping
// the backup and storing the snapshot for undo; then restarts the dock when it was running. A
// launcher file that does not parse, a listed file that is missing, a read-only folder, a backup
// that cannot be written or a dock that quit or would not quit during the sort: the list, the
// lines and the snapshot stay as they were, and the outcome says why.
Outcome sort(Store& store);

// Puts back the order and lines of the snapshot, keeping launchers and lines added since the sort
// (a launcher whose file has gone since stays gone), and removes the snapshot. The same faults as
// the sort leave everything as it was, the snapshot included.
Outcome undo(Store& store);

// <Application Support>/Kestrelle/plank-launchers-before-sort.plist: the list and every listed
// file's bytes, written before the first change and never again.
QString backupPath();

}  // namespace kestrelle::LauncherSort

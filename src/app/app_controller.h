#pragma once

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dock/accessibility.h"
#include "dock/dock_item.h"
#include "overlay/geometry.h"
#include "overlay/render_plan.h"

class QMenu;

namespace kestrelle {

class LineWindow;
namespace x11 {
class ForeignMapWatcher;
}

// What the controller needs of the operating system, so tests can hand it stand-ins.
struct ControllerServices {
  ax::Client* accessibility = nullptr;
  std::function<bool()> isTrusted;
  std::function<double()> mainHeight;  // height of the primary screen; the real screen if unset
};

// The centre of the application: owns the line windows and the poll timer, and keeps the
// overlay in step with the Dock and the settings. Its methods are thin: read state, call the
// pure functions of core, apply the result to windows. The definitions live in one file per
// concern (app_controller_*.cpp).
class AppController : public QObject {
  Q_OBJECT
 public:
  explicit AppController(ControllerServices services, QObject* parent = nullptr);
  ~AppController() override;

  // Launch: observe settings and screen changes, start the poll timer, refresh once.
  void applicationDidFinishLaunching();

  // The refresh and render cycle.
  void refresh();
  void render();
  void screensChanged();
  void defaultsChanged();

  // The stored line set ("lineAfter"): read afresh every time, written sorted.
  QSet<QString> selected() const;
  void setSelected(const QSet<QString>& keys);

  // The line's context menu; none until the line menu exists.
  QMenu* lineMenu(const QString& key);

  // Sorting the Dock by category, and its one undo.
  void sortByCategory();
  void undoSort();
  QSet<QString> linesNeedingSpace() const;

  // State, for the shell and for tests.
  const std::vector<DockItem>& items() const { return items_; }
  const std::vector<Gap>& gaps() const { return gaps_; }
  bool horizontal() const { return horizontal_; }
  QRectF dockRect() const { return dockRect_; }
  double iconSize() const { return iconSize_; }
  bool editing() const { return editing_; }
  bool batchUpdating() const { return batchUpdating_; }
  const std::optional<QSet<QString>>& syncedSpacers() const { return syncedSpacers_; }
  const std::map<QString, LineWindow*>& lineWindows() const { return lineWindows_; }
  // Window operations issued so far (frames, alpha, ordering, click-through), for benchmarks.
  quint64 windowOperations() const { return windowOps_; }

 private:
  double mainHeight() const;
  RenderInputs readRenderInputs() const;
  void applyLine(LineWindow* window, const LinePlacement& placement, bool compositor);
  void syncSpacers();
  void raiseOverlays();

  ControllerServices services_;
  std::vector<DockItem> items_;
  std::vector<Gap> gaps_;
  bool horizontal_ = true;
  QRectF dockRect_;
  std::map<QString, LineWindow*> lineWindows_;
  QString lastRender_;
  std::optional<QSet<QString>> syncedSpacers_;
  double iconSize_ = 46.0;
  bool batchUpdating_ = false;
  bool editing_ = false;
  QTimer timer_;
  std::unique_ptr<x11::ForeignMapWatcher> mapWatcher_;
  quint64 windowOps_ = 0;
};

}  // namespace kestrelle

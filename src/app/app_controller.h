#pragma once

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dock/accessibility.h"
#include "dock/dock_item.h"
#include "overlay/geometry.h"
#include "overlay/gesture.h"
#include "overlay/render_plan.h"
#include "panel/dock_model.h"
#include "settings/line_settings.h"

class QColor;
class QColorDialog;
class QMenu;
class QUrl;

namespace kestrelle {

class LineWindow;
class PanelView;
class Popover;
class StatusItem;
class TrustPrompt;
class ZonePanel;
class ZoneView;
namespace windowing {
class DockWatcher;
class InputMonitor;
}  // namespace windowing

// What the controller needs of the operating system, so tests can hand it stand-ins.
struct ControllerServices {
  ax::Client* accessibility = nullptr;
  std::function<bool()> isTrusted;
  std::function<double()> mainHeight;  // height of the primary screen; the real screen if unset
  std::function<double()> mainWidth;   // and its width
  // Where the primary screen's top-left corner lies on the desktop; the real screen's if unset.
  std::function<QPointF()> primaryOrigin;
  // The modifier keys held now; read from the window system if unset.
  std::function<Qt::KeyboardModifiers()> modifiers;
  // Opens a link as the workspace would; the Linux stand-in if unset.
  std::function<bool(const QUrl&)> openUrl;
  // Shows the system's accessibility prompt; our own small dialog if unset.
  std::function<void()> promptForTrust;
  // Shows the alert of a failed switch; a modal message box if unset.
  std::function<void(const QString& message, const QString& detail)> showAlert;
};

// What the shared colour dialog edits: one line's colour, or the global line colour.
struct ColorTarget {
  enum class Kind { Line, DefaultColor };
  Kind kind = Kind::DefaultColor;
  QString key;  // the line's item key, for Line
  static ColorTarget line(const QString& key) { return {Kind::Line, key}; }
  static ColorTarget defaultColor() { return {Kind::DefaultColor, {}}; }
  bool operator==(const ColorTarget&) const = default;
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

  // Launch: install the model's callbacks, observe settings and screen changes, watch the
  // modifier keys, start the poll timer, refresh once.
  void applicationDidFinishLaunching();
  // Another launch of the program while this one runs.
  bool applicationShouldHandleReopen();

  // Edit mode follows the Option key (Alt) held alone, while accessibility access is granted.
  void updateEditing(Qt::KeyboardModifiers flags);
  Qt::KeyboardModifiers currentModifiers() const;

  // The gesture on an edit zone. Positions are the pointer's, in the desktop's coordinates.
  void zoneMouseDown(ZoneView* zone, QPointF globalPos);
  void zoneMouseDragged(QPointF globalPos);
  void zoneMouseUp(ZoneView* zone, QPointF globalPos);

  // The shell's actions.
  void togglePanel();
  void showPanel();
  // Closes the settings popover when it is open.
  void closePopover();
  void openAccessibility();
  void toggleOpenAtLogin();
  void showWelcome();

  // The refresh and render cycle.
  void refresh();
  void render();
  void screensChanged();
  void defaultsChanged();

  // The stored line set ("lineAfter"): read afresh every time, written sorted.
  QSet<QString> selected() const;
  void setSelected(const QSet<QString>& keys);

  // The line's context menu, built afresh for every right-click; it deletes itself once closed.
  // None without a key.
  QMenu* lineMenu(const std::optional<QString>& key);
  // "Remove Line": the item carries the line's key.
  void removeLineFromMenu(const QVariant& represented);

  // The shared colour dialog, on a line or on the global colour; every change it reports is
  // written at once.
  void showCustomColor(const ColorTarget& target);
  void customColorChanged(const QColor& color);
  const std::optional<ColorTarget>& colorTarget() const { return colorTarget_; }
  QColorDialog* colorDialog() const { return colorDialog_; }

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
  const std::optional<Drag>& drag() const { return drag_; }
  const std::vector<ZonePanel*>& zonePanels() const { return zonePanels_; }
  DockModel& model() { return model_; }
  StatusItem* statusItem() const { return statusItem_.get(); }
  Popover* popover() const { return popover_.get(); }
  PanelView* panel() const { return panel_; }
  bool batchUpdating() const { return batchUpdating_; }
  const std::optional<QSet<QString>>& syncedSpacers() const { return syncedSpacers_; }
  const std::map<QString, LineWindow*>& lineWindows() const { return lineWindows_; }
  // Window operations issued so far (frames, alpha, ordering, click-through), for benchmarks.
  quint64 windowOperations() const { return windowOps_; }
  // The welcome window, absent until first shown; kept and reused afterwards.
  QWidget* welcomeWindow() const { return welcomeWindow_.get(); }

 private:
  double mainHeight() const;
  QSizeF mainSize() const;
  QPointF primaryOrigin() const;
  // The desktop's coordinates to window space, and window space to the desktop's.
  QPointF toWindowSpace(QPointF globalPos) const;
  QRectF toDesktop(const QRectF& windowRect) const;
  QRectF fromDesktop(const QRectF& desktopRect) const;
  RenderInputs readRenderInputs() const;
  // Edit mode for these modifier keys, with trust as already read.
  void applyEditing(Qt::KeyboardModifiers flags, bool trusted);
  // True when nothing that a full refresh reads has changed since the last one: the Dock's items,
  // the program's own settings file, trust, edit mode and the screen. Records what it saw.
  bool unchangedSinceLastTick(const std::optional<std::vector<DockItem>>& read, bool trusted);
  void applyLine(LineWindow* window, const LinePlacement& placement, bool compositor);
  void renderZones(const RenderInputs& in, bool compositor);
  void syncSpacers();
  void mirrorIntoModel(bool trusted);
  // Keeps every shown overlay directly above the Dock's window, the lines in front of the zones.
  void restackOverlays();
  void dockChanged(bool moved);
  void bringWelcomeToFront();
  void chooseStyle(const QString& key, const std::function<void(LineStyle&)>& edit);
  bool openUrl(const QUrl& url);
  void clickedAnywhere();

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
  std::optional<Drag> drag_;
  std::vector<ZonePanel*> zonePanels_;
  DockModel model_;
  QTimer timer_;
  std::unique_ptr<windowing::DockWatcher> dockWatcher_;
  // Gathers a burst of the Dock window's events into one refresh, shortly after the last.
  QTimer dockSettle_;
  std::unique_ptr<windowing::InputMonitor> modifierMonitor_;
  std::unique_ptr<TrustPrompt> trustPrompt_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<Popover> popover_;
  PanelView* panel_ = nullptr;
  std::optional<ColorTarget> colorTarget_;
  QColorDialog* colorDialog_ = nullptr;
  quint64 windowOps_ = 0;
  // After the model: the window observes it and goes first.
  std::unique_ptr<QWidget> welcomeWindow_;

  // What the last full refresh saw. The settings are known by their store's generation, which
  // changes with every write of this process and every change another process makes.
  std::optional<quint64> settingsSeen_;
  bool trustSeen_ = false;
  bool editingSeen_ = false;
  // Until the modifier state is first read, and whenever it was last read with a key held.
  bool modifierMayBeHeld_ = true;
  double mainHeightSeen_ = 0;
};

}  // namespace kestrelle

#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QMenu;

namespace kestrelle {

class AppController;

// Draws one line as a capsule centred in its window.
class LineView : public QWidget {
  Q_OBJECT
 public:
  explicit LineView(QWidget* parent = nullptr);

  QPointer<AppController> controller;
  std::optional<QString> key;
  bool horizontal = true;
  double lineLength = 0;
  QColor color = Qt::white;
  double thickness = 1.0;

  // The capsule in the view's own coordinates.
  QRectF lineRect() const;
  // The menu for this line, or none while the controller offers none.
  QMenu* menuForLine();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void popUpMenu(const QPoint& globalPos);
};

// A tiny borderless window one level above the Dock that shows one line. Never takes focus and
// never activates the application; created once and reused, ordered out but never closed.
class LineWindow : public QWidget {
  Q_OBJECT
 public:
  LineWindow();

  LineView* line() const { return view_; }

  // Click-through while edit mode is on, so the edit zone beneath gets the pointer.
  void setIgnoresMouseEvents(bool ignore);
  // Places the window (window-system coordinates) and redraws it.
  void setFrame(const QRect& frame);
  // Without a compositor, the transparent part of a window shows black: clip the window to the
  // capsule itself.
  void updateShape(bool compositorRunning);
  void orderFront();
  void orderOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LineView* view_;
  bool ignoresMouse_ = false;
};

}  // namespace kestrelle

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointF>
#include <functional>

// Alt's button presses held for the edit zones, over a Dock whose shell takes the pointer over its
// area for itself (GNOME Shell's stage over its chrome): there the zones' own windows hear no
// click. While on, a press of the left, middle or right button with Alt anywhere on the desktop
// comes here first, the pointer frozen until the owner decides: a press it keeps brings the
// pointer's moves and the button's release here until the button goes up; any other press is
// given back to the window under the pointer as if it had never been seen. One implementation
// per window system (zone_button_grab_x11.cpp).
namespace kestrelle::windowing {

class ZoneButtonGrab : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  // What becomes of a press.
  enum class Take {
    PassOn,  // to the window under the pointer, untouched
    Follow,  // kept, with the pointer's moves and the button's release
    Once,    // kept, and nothing more: a menu it opens takes the pointer from here
  };
  struct Handlers {
    // A press, in the desktop's coordinates.
    std::function<Take(int button, QPointF pos)> pressed;
    std::function<void(QPointF pos)> moved;
    std::function<void(int button, QPointF pos)> released;
  };

  explicit ZoneButtonGrab(Handlers handlers, QObject* parent = nullptr);
  ~ZoneButtonGrab() override;

  // On while edit mode is, and only then: every other Alt-click belongs to the desktop. With
  // `withoutAlt`, presses with no modifier are held too: edit mode held on without Alt.
  void setEnabled(bool enabled, bool withoutAlt = false);
  bool enabled() const { return enabled_; }
  bool withoutAlt() const { return withoutAlt_; }
  // Whether a press kept is still under way (its button not yet released).
  bool holding() const { return holdingButton_ != 0; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  Handlers handlers_;
  bool enabled_ = false;
  bool withoutAlt_ = false;
  quint32 root_ = 0;
  int holdingButton_ = 0;
};

}  // namespace kestrelle::windowing

#pragma once
// Dragging a display object with a finger or the mouse, kept inside a
// bounding rectangle. It is an input container: buttons on the dragged object
// are its children, so a tap on one is told apart from a drag of the whole.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "quokka/ui/Callback.hpp"
#include "quokka/ui/UIObject.hpp"

namespace quokka::ui {

class DragAndDrop : public UIObjectContainer {
 public:
  using Rect = platform::display::Rect;
  using Point = platform::display::Point;

  explicit DragAndDrop(platform::display::DisplayObjectPtr obj, std::optional<Rect> area = std::nullopt,
                       bool bindToScreenArea = false);
  ~DragAndDrop() override;

  bool enabled() const { return _enabled; }
  void setEnabled(bool value);

  void cancel() override;
  void destroy() override;

  platform::display::DisplayObjectPtr object;
  // In the parent's space; the object's visible extent stays inside it. None: no limit.
  std::optional<Rect> bounds;
  bool bindToScreen = false;
  bool horizontalAllowed = true;
  bool verticalAllowed = true;
  Callback onDown;
  Callback onUp;
  Callback onMove;

 protected:
  virtual void validInputDown(double, double, double, double, std::int32_t) {}
  virtual void validInputUp(double, double, double, double, std::int32_t) {}
  virtual void validInputMove(double, double, double, double, std::int32_t) {}

  void clampObjectToBounds();
  // The object's extent in its parent's space.
  Rect extent() const;
  // A physical length in inches as a length in the parent's space (along x).
  double inchesToLocal(double inches) const;
  static double dpi();
  static std::int64_t nowMillis();
  static void call(const Callback& handler);

  bool _enabled = false;
  Point _offset;
  bool _activeListenersAdded = false;

 private:
  void inputDown(std::int32_t id, double stageX, double stageY);
  void inputMove(std::int32_t id, double stageX, double stageY);
  void inputUp(std::int32_t id, double stageX, double stageY);
  void takeStrongHold(std::int32_t id, double stageX, double stageY);
  Point toParent(double stageX, double stageY) const;
  void moveTo(double stageX, double stageY);
  void addActiveListeners();
  void removeActiveListeners();
  void listenForPresses(bool on);

  std::vector<platform::display::ListenerId> _pressListeners;
  std::vector<platform::display::ListenerId> _activeListeners;
  std::weak_ptr<platform::display::DisplayObject> _stage;
};

}  // namespace quokka::ui

#pragma once
// A drag that keeps moving after release: the fling slows by friction,
// overshoots the bounds with heavy damping, and an accelerating snap brings the
// object back exactly onto the bound. Driven by its own frame handler.
#include "platform/core/Ticker.hpp"
#include "quokka/ui/DragAndDrop.hpp"

namespace platform {
class Platform;
}

namespace quokka::ui {

class Scroller : public DragAndDrop {
 public:
  explicit Scroller(platform::display::DisplayObjectPtr obj, std::optional<Rect> area = std::nullopt,
                    bool bindToScreenArea = false);
  ~Scroller() override;

  void destroy() override;

  bool flinging() const { return _mode == Mode::Fling; }
  bool snapping() const { return _mode == Mode::Snap; }
  double flingSpeed() const { return _endDragVelocity; }
  double friction() const { return _endDragFriction; }
  double threshold() const { return _endDragThreshold; }
  // One frame of the running fling or snap (the frame handler calls it).
  void animationFrame();

 protected:
  virtual bool shouldLoseStronHoldOnInput(std::int32_t) { return false; }
  // Prepares a snap back into the bounds; false when already inside (or no bounds).
  virtual bool setSnapAnimation();
  // Called after every fling and snap frame.
  virtual void animationUpdated() {}

  void validInputDown(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputUp(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputMove(double localX, double localY, double stageX, double stageY, std::int32_t id) override;

  std::int64_t _dragStartTime = 0;
  double _startLocalX = 0, _startLocalY = 0;
  double _anchorLocalX = 0, _anchorLocalY = 0;
  double _prevLocalX = 0, _prevLocalY = 0;
  int _prevDirectionX = 0, _prevDirectionY = 0;
  std::int64_t _animLastTime = 0;
  Point _endDragDirection;
  double _endDragVelocity = 0;
  double _endDragFriction = 0;
  double _endDragThreshold = 0;
  Point _snapDirection;
  double _snapVelocity = 0;
  double _snapForce = 0;
  double _snapTargetX = 0, _snapTargetY = 0;
  int _snapTargetDirectionX = 0, _snapTargetDirectionY = 0;

  // Ends a glide or snap under way (the object stays where it is).
  void stopAnimation();

 private:
  enum class Mode { None, Fling, Snap };
  void start(Mode mode);
  void endDragEnded();
  void flingFrame(std::int64_t dt);
  void snapFrame(std::int64_t dt);
  bool outsideBounds() const;

  Mode _mode = Mode::None;
  platform::Platform* _platform = nullptr;
  platform::Ticker::Id _tickId = 0;
};

// A scroller for lists that move up and down: it gives up a drag that goes
// half an inch sideways before it has gone 0.05 inch vertically.
class VerticalScroller : public Scroller {
 public:
  // The mouse wheel and touchpad scrolling over the list move it too, within its bounds.
  explicit VerticalScroller(platform::display::DisplayObjectPtr obj, std::optional<Rect> area = std::nullopt);
  ~VerticalScroller() override;
  void destroy() override;

  bool hasFullControl() const { return _hasFullControl; }

 protected:
  bool shouldLoseStronHoldOnInput(std::int32_t id) override;
  void validInputDown(double localX, double localY, double stageX, double stageY, std::int32_t id) override;
  void validInputMove(double localX, double localY, double stageX, double stageY, std::int32_t id) override;

  double _startDragStageX = 0, _startDragStageY = 0;
  double _currentDragStageX = 0;
  bool _hasFullControl = false;

 private:
  void wheel(platform::display::Event& e);
  void stopWheel();
  platform::display::ListenerId _wheelListener = 0;
};

}  // namespace quokka::ui

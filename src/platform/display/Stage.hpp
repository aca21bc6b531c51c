#pragma once
// The root of the display tree: full-screen size, input dispatch (hit testing,
// bubbling, over/out per input), focus and keyboard, lifecycle events, and the
// frame step that advances timelines and runs the tick.
#include <map>
#include <memory>

#include "platform/display/Clip.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/TextField.hpp"

namespace platform {
class Platform;
}

namespace platform::display {

class Stage : public Container {
 public:
  Stage(double width, double height);
  Kind kind() const override { return Kind::Stage; }

  double stageWidth() const { return _width; }
  double stageHeight() const { return _height; }
  // The window took a new size: the stage takes it and tells its listeners (Resize).
  void setSize(double width, double height);

  // The object under a stage point that input would target (front to back,
  // respecting visible, mouse-enabled and mouse-children); the stage itself when nothing is hit.
  DisplayObjectPtr hitTarget(Point stagePoint);

  // Pointer input in stage pixels. `touch` picks the touch event kinds over the mouse kinds.
  void pointerDown(std::int32_t inputId, double x, double y, bool touch);
  void pointerMove(std::int32_t inputId, double x, double y, bool touch);
  void pointerUp(std::int32_t inputId, double x, double y, bool touch);
  // A wheel or touchpad scroll at a stage point, `scrollY` stage pixels (positive: content down).
  void wheel(double x, double y, double scrollY);

  // Keyboard: text goes to the focused input field; keys go to the focus (or the stage).
  void textInput(const std::string& utf8);
  void keyDown(Key key);
  // Returns true when a listener consumed the back key.
  bool backKey();
  void activate();
  void deactivate();

  DisplayObjectPtr focus() const { return _focus.lock(); }
  void setFocus(const DisplayObjectPtr& obj);

  // One display frame: advances timelines by the time since the last frame, then runs the tick.
  void runFrame(Platform& platform);
  std::uint64_t frameCount() const { return _frames; }
  // Whether a timeline was still playing after the last frame (later frames will change the picture).
  bool timelinesPlaying() const { return _timelinesPlaying; }
  // The runtime slept while nothing played: timelines started from now on count their time from
  // `lastFrameMs` (a frame before now) instead of from the frame before the sleep.
  void resumeFrameTime(double lastFrameMs) { _lastFrameMs = lastFrameMs; }

  // Dispatches an event at a target and bubbles it up to the stage.
  void dispatch(Event& e, const DisplayObjectPtr& target);

  Rect boundsUnder(const Matrix& m) const override { return Container::boundsUnder(m); }

 private:
  DisplayObjectPtr hitIn(DisplayObject& obj, Point stagePoint, const Matrix& m);
  void dispatchPointer(EventType type, std::int32_t id, double x, double y, const DisplayObjectPtr& target);
  void updateOver(std::int32_t id, double x, double y, bool touch, const DisplayObjectPtr& target);

  double _width;
  double _height;
  std::weak_ptr<DisplayObject> _focus;
  std::map<std::int32_t, std::weak_ptr<DisplayObject>> _over;
  double _lastFrameMs = -1;
  std::uint64_t _frames = 0;
  bool _timelinesPlaying = false;
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace platform::display

/*
 * Lets a dragged object glide on after release, losing speed to friction, and slides it back when
 * it comes to rest past its bounds. A press stops any motion and records the start, moves shift
 * the measuring point at each change of direction, and a release turns distance over time into a
 * fling. When the fling ends, a snap follows if the object's extent still sticks out. Both
 * animations share one ticker subscription, with the mode choosing which of them a frame advances.
 * The vertical variant adds the wheel and decides when a sideways drag gives up its strong hold.
 */
#include "quokka/ui/Scroller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Platform.hpp"

namespace quokka::ui {

namespace {
int sign(double v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
}  // namespace

Scroller::Scroller(platform::display::DisplayObjectPtr obj, std::optional<Rect> b, bool bindToScreenArea)
    : DragAndDrop(std::move(obj), b, bindToScreenArea) {}

Scroller::~Scroller() {
  // The tick callback captures this, so it must be gone before the object is.
  stopAnimation();
}

void Scroller::start(Mode mode) {
  _mode = mode;
  // Already subscribed: only the mode changes, so a frame never runs twice per tick.
  if (_tickId != 0) return;
  _platform = &platform::Platform::current();
  _tickId = _platform->ticker().add([this](double) { animationFrame(); });
}

void Scroller::stopAnimation() {
  _mode = Mode::None;
  if (_tickId == 0) return;
  _platform->ticker().remove(_tickId);
  _tickId = 0;
  _platform = nullptr;
}

void Scroller::animationFrame() {
  if (_mode == Mode::None || !object) return;
  const std::int64_t now = nowMillis();
  const std::int64_t dt = now - _animLastTime;
  _animLastTime = now;
  if (_mode == Mode::Fling) {
    flingFrame(dt);
  } else {
    snapFrame(dt);
  }
}

void Scroller::validInputDown(double, double, double, double, std::int32_t) {
  _dragStartTime = nowMillis();
  _startLocalX = _anchorLocalX = _prevLocalX = object->x();
  _startLocalY = _anchorLocalY = _prevLocalY = object->y();
  // Zero matches no real movement, so the first move always counts as a change of direction and
  // sets the anchor.
  _prevDirectionX = _prevDirectionY = 0;
  // A press stops a glide dead, wherever the object is.
  stopAnimation();
}

void Scroller::validInputMove(double, double, double, double, std::int32_t id) {
  const int sx = sign(object->x() - _prevLocalX);
  const int sy = sign(object->y() - _prevLocalY);
  // A move without displacement keeps the anchor; a change on either axis resets it for both.
  if ((sx != 0 || sy != 0) && (sx != _prevDirectionX || sy != _prevDirectionY)) {
    // The drag changed direction: the fling is measured from here.
    _dragStartTime = nowMillis();
    _anchorLocalX = object->x();
    _anchorLocalY = object->y();
    _prevDirectionX = sx;
    _prevDirectionY = sy;
  }
  _prevLocalX = object->x();
  _prevLocalY = object->y();
  if (shouldLoseStronHoldOnInput(id)) weakHoldInput(id);
}

void Scroller::validInputUp(double, double, double, double, std::int32_t) {
  const double x = object->x();
  const double y = object->y();
  // Back at the exact start there is no direction to fling in, so only a snap can follow.
  if (x == _startLocalX && y == _startLocalY) {
    endDragEnded();
    return;
  }
  const std::int64_t now = nowMillis();
  // A release in the same millisecond as the last change of direction counts as one millisecond.
  const double dragTime = static_cast<double>(std::max<std::int64_t>(now - _dragStartTime, 1));
  double dx = x - _anchorLocalX;
  double dy = y - _anchorLocalY;
  // The anchor is set after the move that changed direction, so a release right then measures 0;
  // the distance from the press stands in. With the early return above, dist can't be 0.
  if (dx == 0) dx = x - _startLocalX;
  if (dy == 0) dy = y - _startLocalY;
  const double dist = std::hypot(dx, dy);
  _endDragDirection = {dx / dist, dy / dist};
  // Units per millisecond: 40 units in 80 ms give 0.5, so a 16 ms frame moves 8 units.
  _endDragVelocity = dist / dragTime;
  _endDragFriction = std::max(inchesToLocal(0.05), 0.03) / 1000.0;
  _endDragThreshold = inchesToLocal(0.004);
  _animLastTime = now;
  start(Mode::Fling);
}

bool Scroller::outsideBounds() const {
  if (!bounds) return false;
  const Rect e = extent();
  const Rect& b = *bounds;
  return e.left() < b.left() || e.right() > b.right() || e.top() < b.top() || e.bottom() > b.bottom();
}

void Scroller::flingFrame(std::int64_t dt) {
  const double step = _endDragVelocity * static_cast<double>(dt);
  if (horizontalAllowed) object->setX(object->x() + step * _endDragDirection.x);
  if (verticalAllowed) object->setY(object->y() + step * _endDragDirection.y);
  _endDragVelocity -= _endDragFriction * static_cast<double>(dt);
  if (_endDragVelocity <= _endDragThreshold) {
    // Stop first: endDragEnded may start the snap, which a later stop would cancel.
    stopAnimation();
    endDragEnded();
  }
  // Outside the bounds the speed is quartered every frame, so the overshoot is short.
  if (outsideBounds()) _endDragVelocity *= 0.25;
  animationUpdated();
}

void Scroller::endDragEnded() {
  if (setSnapAnimation()) start(Mode::Snap);
}

// Works out the shortest shift that brings the extent back inside, and returns false when none is
// needed. With a left bound of 0 and the extent's left at -30, the target is x + 30 and the
// direction 1. An object sticking out on both sides is aligned to the left or top.
bool Scroller::setSnapAnimation() {
  if (!bounds || !object) return false;
  const Rect e = extent();
  const Rect& b = *bounds;
  const double x = object->x();
  const double y = object->y();
  double tx = x, ty = y;
  int dx = 0, dy = 0;
  if (horizontalAllowed) {
    if (e.left() < b.left()) {
      tx = x + (b.left() - e.left());
      dx = 1;
    } else if (e.right() > b.right()) {
      tx = x - (e.right() - b.right());
      dx = -1;
    }
  }
  if (verticalAllowed) {
    if (e.top() < b.top()) {
      ty = y + (b.top() - e.top());
      dy = 1;
    } else if (e.bottom() > b.bottom()) {
      ty = y - (e.bottom() - b.bottom());
      dy = -1;
    }
  }
  if (tx == x && ty == y) return false;
  const double len = std::hypot(tx - x, ty - y);
  _snapTargetX = tx;
  _snapTargetY = ty;
  _snapTargetDirectionX = dx;
  _snapTargetDirectionY = dy;
  _snapDirection = {(tx - x) / len, (ty - y) / len};
  // The last friction step can take the speed below zero, which would push the snap away from its
  // target.
  _snapVelocity = std::abs(_endDragVelocity);
  // Without an earlier fling there is no friction yet; the snap still needs a force to move.
  _snapForce = _endDragFriction > 0 ? _endDragFriction : std::max(inchesToLocal(0.05), 0.03) / 1000.0;
  return true;
}

void Scroller::snapFrame(std::int64_t dt) {
  const double step = _snapVelocity * static_cast<double>(dt);
  if (horizontalAllowed) object->setX(object->x() + step * _snapDirection.x);
  if (verticalAllowed) object->setY(object->y() + step * _snapDirection.y);
  const int sx = horizontalAllowed ? sign(_snapTargetX - object->x()) : 0;
  const int sy = verticalAllowed ? sign(_snapTargetY - object->y()) : 0;
  // The sign flips or becomes 0 once the target is reached; an axis that needs no shift stays at 0
  // throughout.
  if (sx != _snapTargetDirectionX || sy != _snapTargetDirectionY) {
    // Reached or passed: rest exactly on the bound.
    if (horizontalAllowed) object->setX(_snapTargetX);
    if (verticalAllowed) object->setY(_snapTargetY);
    stopAnimation();
  } else {
    // The snap speeds up as it goes, so it gets there even from a speed of 0.
    _snapVelocity += _snapForce * static_cast<double>(dt);
  }
  animationUpdated();
}

void Scroller::destroy() {
  stopAnimation();
  DragAndDrop::destroy();
}

VerticalScroller::VerticalScroller(platform::display::DisplayObjectPtr obj, std::optional<Rect> area)
    : Scroller(std::move(obj), area, false) {
  if (object)
    _wheelListener = object->addEventListener(platform::display::EventType::Wheel,
                                              [this](platform::display::Event& e) { wheel(e); });
}

VerticalScroller::~VerticalScroller() {
  stopWheel();
}

void VerticalScroller::destroy() {
  // Removal goes through object, so it comes before the base class's teardown. The id is then
  // zeroed, which makes the destructor's second call harmless.
  stopWheel();
  Scroller::destroy();
}

void VerticalScroller::stopWheel() {
  if (object && _wheelListener) object->removeEventListener(_wheelListener);
  _wheelListener = 0;
}

void VerticalScroller::wheel(platform::display::Event& e) {
  if (!_enabled || !object || !verticalAllowed || e.scrollY == 0) return;
  e.stopPropagation();
  // The wheel moves the list at once: a glide under way ends.
  stopAnimation();
  double dy = e.scrollY;
  // Subtracting the converted origin leaves only the parent's scale: at y 100 and scale 2, a
  // scroll of 30 gives -35 + 50 = 15.
  if (auto* p = object->parent()) dy = p->globalToLocal({0, e.scrollY}).y - p->globalToLocal({0, 0}).y;
  object->setY(object->y() + dy);
  clampObjectToBounds();
  animationUpdated();
}

// True once the finger is about half an inch sideways of the press without the list having claimed
// the drag: at 160 dpi, 80 pixels pass and 79 don't.
bool VerticalScroller::shouldLoseStronHoldOnInput(std::int32_t id) {
  return !_hasFullControl && strongHoldsInput(id) &&
         std::abs(_currentDragStageX - _startDragStageX) / dpi() > 0.4999;
}

void VerticalScroller::validInputDown(double localX, double localY, double stageX, double stageY,
                                      std::int32_t id) {
  Scroller::validInputDown(localX, localY, stageX, stageY, id);
  _startDragStageX = stageX;
  _startDragStageY = stageY;
  _currentDragStageX = stageX;
  _hasFullControl = false;
}

void VerticalScroller::validInputMove(double localX, double localY, double stageX, double stageY,
                                      std::int32_t id) {
  // Set before the base call, which runs the sideways test on it. That test comes ahead of the
  // vertical one below, so a single move passing both limits gives up the strong hold.
  _currentDragStageX = stageX;
  Scroller::validInputMove(localX, localY, stageX, stageY, id);
  // Once it has gone 0.05 inch vertically the drag is the list's, whatever the sideways movement.
  if (!_hasFullControl && strongHoldsInput(id) && std::abs(stageY - _startDragStageY) / dpi() > 0.05) {
    _hasFullControl = true;
  }
}

}  // namespace quokka::ui

/*
 * Moves a display object with one pointer and reports press, move and release to virtual hooks and
 * then to callbacks. Press listeners sit on the object for as long as dragging is enabled; move
 * and release listeners sit on the stage only while an input is followed, so the drag goes on when
 * the pointer leaves the object. An input is held strongly when it drags the object, or weakly
 * while a child has it. Positions are computed in the parent's space, with the grab offset kept
 * from the moment the strong hold began.
 */
#include "quokka/ui/DragAndDrop.hpp"

#include <cmath>

#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"

namespace quokka::ui {

using platform::display::Event;
using platform::display::EventType;

DragAndDrop::DragAndDrop(platform::display::DisplayObjectPtr obj, std::optional<Rect> b,
                         bool bindToScreenArea)
    : object(std::move(obj)), bounds(b), bindToScreen(bindToScreenArea) {
  // _enabled starts false, so this call does register the press listeners. With a null object it
  // does nothing and the drag stays disabled.
  setEnabled(true);
}

// The listeners capture this, so they must be gone before the members are.
DragAndDrop::~DragAndDrop() {
  removeActiveListeners();
  listenForPresses(false);
}

double DragAndDrop::dpi() {
  return platform::Platform::current().device().dpi();
}

std::int64_t DragAndDrop::nowMillis() {
  return static_cast<std::int64_t>(std::floor(platform::Platform::current().clock().millis()));
}

// It is the last step in takeStrongHold, inputMove and inputUp, so no member is touched after the
// handler has run. Keep it last.
void DragAndDrop::call(const Callback& handler) {
  Callback run = handler;  // the handler may destroy its owner
  run();
}

void DragAndDrop::listenForPresses(bool on) {
  if (!object) return;
  // Old listeners go first even when turning on, so repeated calls cannot register a press twice.
  for (auto id : _pressListeners) object->removeEventListener(id);
  _pressListeners.clear();
  if (!on) return;
  auto down = [this](Event& e) { inputDown(e.inputId, e.stageX, e.stageY); };
  _pressListeners.push_back(object->addEventListener(EventType::MouseDown, down));
  _pressListeners.push_back(object->addEventListener(EventType::TouchBegin, down));
}

void DragAndDrop::setEnabled(bool value) {
  if (!object || value == _enabled) return;
  _enabled = value;
  listenForPresses(value);
  // Disabling in the middle of a drag also ends that drag.
  if (!value) cancel();
}

// Does nothing when already listening, which happens when a weak hold turns strong, or when the
// object is not on a stage.
void DragAndDrop::addActiveListeners() {
  if (_activeListenersAdded || !object) return;
  platform::display::Stage* stage = object->stage();
  if (!stage) return;
  // The stage is remembered weakly: the listeners can be removed from it even after the object has
  // left it, and the drag does not keep it alive.
  _stage = stage->shared_from_this();
  auto move = [this](Event& e) { inputMove(e.inputId, e.stageX, e.stageY); };
  auto up = [this](Event& e) { inputUp(e.inputId, e.stageX, e.stageY); };
  _activeListeners.push_back(stage->addEventListener(EventType::MouseMove, move));
  _activeListeners.push_back(stage->addEventListener(EventType::TouchMove, move));
  _activeListeners.push_back(stage->addEventListener(EventType::MouseUp, up));
  _activeListeners.push_back(stage->addEventListener(EventType::TouchEnd, up));
  _activeListenersAdded = true;
}

void DragAndDrop::removeActiveListeners() {
  if (auto stage = _stage.lock()) {
    for (auto id : _activeListeners) stage->removeEventListener(id);
  }
  _activeListeners.clear();
  _stage.reset();
  _activeListenersAdded = false;
}

// An object's x and y are in its parent's space, so stage positions must be converted before they
// are compared or assigned.
DragAndDrop::Point DragAndDrop::toParent(double stageX, double stageY) const {
  if (auto* p = object->parent()) return p->globalToLocal({stageX, stageY});
  return {stageX, stageY};
}

DragAndDrop::Rect DragAndDrop::extent() const {
  return object->boundsUnder(object->matrix());
}

// Goes out to stage space, adds the length in pixels and comes back, so the parent's scale is
// included. With the object at x 10 in a parent scaled by 2, at 160 dpi, 0.05 inch is 8 pixels: 20
// becomes 28, back to 14, giving 4.
double DragAndDrop::inchesToLocal(double inches) const {
  if (!object) return 0;
  const Point here{object->x(), object->y()};
  auto* p = object->parent();
  Point root = p ? p->localToGlobal(here) : here;
  root.x += inches * dpi();
  const Point back = p ? p->globalToLocal(root) : root;
  return back.x - object->x();
}

void DragAndDrop::takeStrongHold(std::int32_t id, double stageX, double stageY) {
  strongHoldInput(id);
  const Point p = toParent(stageX, stageY);
  // Keeps the grabbed point under the pointer: an object at x 100 pressed at 130 gets offset -30,
  // so a pointer at 150 puts it at 120.
  _offset = {object->x() - p.x, object->y() - p.y};
  // The screen area is recomputed at every strong hold and replaces bounds. The minimum and
  // absolute value keep the rectangle proper when the parent is mirrored.
  if (bindToScreen) {
    if (auto* stage = object->stage()) {
      auto* parent = object->parent();
      Point a{0, 0};
      Point b{stage->stageWidth(), stage->stageHeight()};
      if (parent) {
        a = parent->globalToLocal(a);
        b = parent->globalToLocal(b);
      }
      bounds = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
  }
  addActiveListeners();
  const Point local = object->globalToLocal({stageX, stageY});
  validInputDown(local.x, local.y, stageX, stageY, id);
  call(onDown);
}

void DragAndDrop::inputDown(std::int32_t id, double stageX, double stageY) {
  // A second finger is ignored while another input is held.
  if (canStrongHoldInput(id) && (!holdsAnyInput() || holdsInput(id))) {
    takeStrongHold(id, stageX, stageY);
  } else if (!holdsAnyInput()) {
    // A child holds the press strongly: follow it weakly, to take it if the child lets go.
    weakHoldInput(id);
    addActiveListeners();
  }
}

// An axis that is not allowed keeps its coordinate. Clamping comes last, so hooks and callbacks
// see the limited position.
void DragAndDrop::moveTo(double stageX, double stageY) {
  const Point p = toParent(stageX, stageY);
  if (horizontalAllowed) object->setX(p.x + _offset.x);
  if (verticalAllowed) object->setY(p.y + _offset.y);
  clampObjectToBounds();
}

void DragAndDrop::inputMove(std::int32_t id, double stageX, double stageY) {
  if (!object) return;
  if (strongHoldsInput(id)) {
    moveTo(stageX, stageY);
    // Converted after the move, because the object's own space has moved with it.
    const Point local = object->globalToLocal({stageX, stageY});
    validInputMove(local.x, local.y, stageX, stageY, id);
    call(onMove);
  } else if (holdsInput(id) && canStrongHoldInput(id)) {
    // The child gave up its strong hold: this move starts the drag, measured from here.
    takeStrongHold(id, stageX, stageY);
  }
}

void DragAndDrop::inputUp(std::int32_t id, double stageX, double stageY) {
  if (!object || !holdsInput(id)) return;
  // Must be read before releaseInput, which ends the hold. An input that was only followed stops
  // here, without moving the object or calling onUp.
  const bool controlled = controlsInput(id);
  releaseInput(id);
  removeActiveListeners();
  if (!controlled) return;
  moveTo(stageX, stageY);
  const Point local = object->globalToLocal({stageX, stageY});
  validInputUp(local.x, local.y, stageX, stageY, id);
  call(onUp);
}

// Shifts the object by the amount its visible edge sticks out, since x itself need not be that
// edge. With bounds 0 to 100 and an extent of 90 to 120, x drops by 20.
void DragAndDrop::clampObjectToBounds() {
  if (!bounds || !object) return;
  const Rect e = extent();
  const Rect& b = *bounds;
  if (horizontalAllowed) {
    if (e.left() < b.left()) {
      object->setX(object->x() + (b.left() - e.left()));
    } else if (e.right() > b.right()) {
      object->setX(object->x() - (e.right() - b.right()));
    }
  }
  if (verticalAllowed) {
    if (e.top() < b.top()) {
      object->setY(object->y() + (b.top() - e.top()));
    } else if (e.bottom() > b.bottom()) {
      object->setY(object->y() - (e.bottom() - b.bottom()));
    }
  }
}

// The object stays where the drag left it, and onUp is not called.
void DragAndDrop::cancel() {
  removeActiveListeners();
  UIObjectContainer::cancel();
}

void DragAndDrop::destroy() {
  UIObjectContainer::destroy();
  setEnabled(false);
  // setEnabled returns at once if the drag was already disabled, so both sets of listeners are
  // removed here as well. This has to come before object is reset, because listenForPresses needs
  // it.
  removeActiveListeners();
  listenForPresses(false);
  object.reset();
  bounds.reset();
  onDown = onUp = onMove = Callback{};
}

}  // namespace quokka::ui

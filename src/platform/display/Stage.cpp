/*
 * Turns input and frame ticks into events on the display tree. A pointer call finds the topmost
 * target under the point, reports any change of what that input is over, and then sends its own
 * event, so out and over come before down, move or up. Text and keys go to the focused object, or
 * to the stage when there is none to take them. Everything is delivered through dispatch(), which
 * walks from the target towards the stage. A frame advances the timelines first and runs the
 * ticker after them.
 */
#include "platform/display/Stage.hpp"

#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"

namespace platform::display {

Stage::Stage(double width, double height) : _width(width), _height(height) {}

// Finds the topmost target within obj, or null so that the caller goes on to what lies behind. The
// matrix m leads from the parent's space to the stage; each level adds its own, and the inverse
// brings the stage point into local space.
DisplayObjectPtr Stage::hitIn(DisplayObject& obj, Point stagePoint, const Matrix& m) {
  if (!obj.visible()) return nullptr;
  const Matrix here = m * obj.matrix();
  if (auto* c = dynamic_cast<Container*>(&obj)) {
    if (!c->mouseChildren()) {
      // The container stands for all its content.
      if (!c->mouseEnabled()) return nullptr;
      const Point local = here.inverted().apply(stagePoint);
      return c->hitsContent(local) ? obj.shared_from_this() : nullptr;
    }
    const auto& kids = c->children();
    // Later children are drawn over earlier ones, so the search runs from the last to the first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      DisplayObject& k = **it;
      if (!k.visible()) continue;
      const bool interactive =
          k.kind() == Kind::Container || k.kind() == Kind::Clip || k.kind() == Kind::Text;
      if (interactive) {
        if (DisplayObjectPtr hit = hitIn(k, stagePoint, here)) return hit;
        continue;
      }
      // Shapes and bitmaps are not targets themselves: a hit on them targets this container.
      const Point local = (here * k.matrix()).inverted().apply(stagePoint);
      if (k.hitsContent(local)) {
        if (c->mouseEnabled()) return obj.shared_from_this();
        // A container that takes no input lets the hit fall to what lies behind.
      }
    }
    return nullptr;
  }
  if (obj.kind() == Kind::Text) {
    if (!obj.mouseEnabled()) return nullptr;
    const Point local = here.inverted().apply(stagePoint);
    return obj.hitsContent(local) ? obj.shared_from_this() : nullptr;
  }
  return nullptr;
}

DisplayObjectPtr Stage::hitTarget(Point stagePoint) {
  DisplayObjectPtr hit;
  const auto& kids = children();
  for (auto it = kids.rbegin(); it != kids.rend() && !hit; ++it) {
    DisplayObject& k = **it;
    if (!k.visible()) continue;
    if (k.kind() == Kind::Shape || k.kind() == Kind::Bitmap) {
      // A drawing placed directly on the stage makes the stage the target and ends the search, so
      // it covers whatever lies behind it.
      if (k.hitsContent(k.matrix().inverted().apply(stagePoint))) hit = shared_from_this();
      continue;
    }
    hit = hitIn(k, stagePoint, Matrix{});
  }
  // With nothing under the point the stage is the target, so the pointer calls always have one.
  if (!hit) return shared_from_this();
  // An ancestor with mouse-children off takes the hit for its whole content (the outermost one wins).
  DisplayObjectPtr target = hit;
  for (DisplayObject* p = hit->parent(); p && p != this; p = p->parent()) {
    auto* c = static_cast<Container*>(p);
    if (!c->mouseChildren()) target = c->shared_from_this();
  }
  return target;
}

// Delivers the event to the target and, if it bubbles, to each ancestor in turn, setting
// currentTarget and, for pointer events, the local position for each.
void Stage::dispatch(Event& e, const DisplayObjectPtr& target) {
  if (!target) return;
  e.target = target;
  // The route is fixed before the first listener runs: moving or removing objects during delivery
  // does not change it, and the shared pointers keep each object alive until the end.
  std::vector<DisplayObjectPtr> path;
  for (DisplayObject* o = target.get(); o; o = o->parent()) path.push_back(o->shared_from_this());
  if (path.back().get() != this)
    path.push_back(shared_from_this());  // detached target: still reaches the stage
  // Depends on the order of EventType: the pointer types come first and TouchOut is the last of
  // them, so a new type's place in the enum matters here.
  const bool pointer = e.type <= EventType::TouchOut;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0 && !e.bubbles) break;
    DisplayObject* o = path[i].get();
    e.currentTarget = o;
    if (pointer) {
      const Point l = o->globalToLocal({e.stageX, e.stageY});
      e.localX = l.x;
      e.localY = l.y;
    }
    o->notifyListeners(e);
    // Checked only after notifyListeners() returns, so the object's other listeners still get an
    // event that one of them stopped.
    if (e.propagationStopped) break;
  }
}

void Stage::dispatchPointer(EventType type, std::int32_t id, double x, double y,
                            const DisplayObjectPtr& target) {
  Event e{type};
  e.bubbles = true;
  e.inputId = id;
  e.stageX = x;
  e.stageY = y;
  dispatch(e, target);
}

void Stage::updateOver(std::int32_t id, double x, double y, bool touch, const DisplayObjectPtr& target) {
  DisplayObjectPtr previous = _over[id].lock();
  if (previous == target) return;
  // Stored before the events go out, so a listener that causes another pointer call compares
  // against the new target. Moving from A to B sends out to A, then over to B; staying on A sends
  // nothing.
  _over[id] = target;
  if (previous) dispatchPointer(touch ? EventType::TouchOut : EventType::MouseOut, id, x, y, previous);
  if (target) dispatchPointer(touch ? EventType::TouchOver : EventType::MouseOver, id, x, y, target);
}

void Stage::pointerDown(std::int32_t id, double x, double y, bool touch) {
  DisplayObjectPtr target = hitTarget({x, y});
  updateOver(id, x, y, touch, target);
  // Pressing an input field focuses it; pressing anything else takes the focus away.
  auto* tf = dynamic_cast<TextField*>(target.get());
  if (tf && tf->isInput()) {
    setFocus(target);
  } else if (focus()) {
    setFocus(nullptr);
  }
  // Sent after the focus change, so listeners for the press already see the new focus.
  dispatchPointer(touch ? EventType::TouchBegin : EventType::MouseDown, id, x, y, target);
}

void Stage::pointerMove(std::int32_t id, double x, double y, bool touch) {
  DisplayObjectPtr target = hitTarget({x, y});
  updateOver(id, x, y, touch, target);
  dispatchPointer(touch ? EventType::TouchMove : EventType::MouseMove, id, x, y, target);
}

void Stage::pointerUp(std::int32_t id, double x, double y, bool touch) {
  // The target is what lies under the point now, which may differ from what was pressed.
  DisplayObjectPtr target = hitTarget({x, y});
  updateOver(id, x, y, touch, target);
  dispatchPointer(touch ? EventType::TouchEnd : EventType::MouseUp, id, x, y, target);
  if (touch) {
    // A lifted finger is over nothing.
    if (DisplayObjectPtr previous = _over[id].lock())
      dispatchPointer(EventType::TouchOut, id, x, y, previous);
    // Only touch entries are dropped; the mouse is still over something after its button is
    // released.
    _over.erase(id);
  }
}

void Stage::setFocus(const DisplayObjectPtr& obj) {
  DisplayObjectPtr old = _focus.lock();
  if (old == obj) return;
  // Set before either event, so a FocusOut listener that calls setFocus() is compared with the new
  // focus, not the old one.
  _focus = obj;
  if (old) {
    Event e{EventType::FocusOut};
    dispatch(e, old);
    if (auto* tf = dynamic_cast<TextField*>(old.get())) tf->setType(tf->type());  // redraw without caret
  }
  auto* tf = dynamic_cast<TextField*>(obj.get());
  // Asked for on each focus change: true for an input field, false for another object or for none.
  Platform::current().device().requestSoftKeyboard(tf && tf->isInput());
  if (obj) {
    Event e{EventType::FocusIn};
    dispatch(e, obj);
    if (tf) tf->setType(tf->type());
  }
}

void Stage::textInput(const std::string& utf8) {
  DisplayObjectPtr f = focus();
  auto* tf = dynamic_cast<TextField*>(f.get());
  // A field can keep the focus after leaving the stage, hence the extra check.
  if (!tf || !tf->isInput() || !tf->onStage()) {
    // No field to take it: the stage hears it, so the app may give it to one.
    Event e{EventType::UnclaimedText};
    e.text = utf8;
    dispatch(e, shared_from_this());
    return;
  }
  // Both events go out only when the field reports that it took the text, TextInput before Change.
  if (tf->typeText(utf8)) {
    Event e{EventType::TextInput};
    e.bubbles = true;
    e.text = utf8;
    dispatch(e, f);
    Event c{EventType::Change};
    c.bubbles = true;
    dispatch(c, f);
  }
}

void Stage::keyDown(Key key) {
  DisplayObjectPtr f = focus();
  if (f && !f->onStage()) f = nullptr;
  // The field is edited first, so Change precedes KeyDown and a KeyDown listener sees the
  // shortened text. KeyDown is sent whether or not anything was deleted.
  if (key == Key::Backspace) {
    if (auto* tf = dynamic_cast<TextField*>(f.get()); tf && tf->isInput() && tf->backspace()) {
      Event c{EventType::Change};
      c.bubbles = true;
      dispatch(c, f);
    }
  }
  Event e{EventType::KeyDown};
  e.bubbles = true;
  e.key = key;
  dispatch(e, f ? f : shared_from_this());
}

void Stage::setSize(double width, double height) {
  // An unchanged size sends nothing; otherwise the new size is stored before listeners hear of it.
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  Event e{EventType::Resize};
  dispatch(e, shared_from_this());
}

void Stage::wheel(double x, double y, double scrollY) {
  Event e{EventType::Wheel};
  e.bubbles = true;
  e.stageX = x;
  e.stageY = y;
  e.scrollY = scrollY;
  dispatch(e, hitTarget({x, y}));
}

bool Stage::backKey() {
  Event e{EventType::BackKey};
  dispatch(e, shared_from_this());
  // True when a listener called preventDefault(), telling the caller that the key has been dealt
  // with.
  return e.defaultPrevented;
}

void Stage::activate() {
  Event e{EventType::Activate};
  dispatch(e, shared_from_this());
}

void Stage::deactivate() {
  Event e{EventType::Deactivate};
  dispatch(e, shared_from_this());
}

void Stage::runFrame(Platform& platform) {
  const double now = platform.clock().millis();
  // No time passes while _lastFrameMs is negative; after that, frames at 1000 and 1016 ms give 16.
  const double dt = _lastFrameMs < 0 ? 0 : now - _lastFrameMs;
  _lastFrameMs = now;
  ++_frames;
  _timelinesPlaying = advanceTime(dt);
  // Read after advanceTime() and before the tick, so that only timelines started by the tick make
  // the two counts differ.
  const std::uint64_t starts = Clip::playStarts();
  platform.ticker().tick(now);
  // A timeline the tick set playing runs from the next frame on.
  if (Clip::playStarts() != starts) _timelinesPlaying = true;
}

}  // namespace platform::display

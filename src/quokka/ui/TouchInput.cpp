/*
 * Turns mouse and touch events on one display object into hooks and callbacks for a single held
 * input. Press listeners exist while the object is enabled; the listeners for release, move, over
 * and out are added by an accepted press and removed on release or cancel. The event handlers map
 * stage coordinates to the clip's space, run the virtual hook, then run the callback. The callback
 * comes last because its handler may destroy this object, so no member may be touched after it.
 */
#include "quokka/ui/TouchInput.hpp"

#include "platform/display/Stage.hpp"

namespace quokka::ui {

using platform::display::Event;
using platform::display::EventType;

TouchInput::TouchInput(platform::display::DisplayObjectPtr clip) : _clip(std::move(clip)) {
  // Inside a constructor this runs TouchInput's own version, not a derived override. With a null
  // clip it returns at once and the object stays disabled.
  setEnabled(true);
}

TouchInput::~TouchInput() {
  // The listeners capture `this`, so they must be gone before the members are.
  stopListening();
  listenForPresses(false);
}

void TouchInput::call(const Callback& handler) {
  // A copy: the handler may destroy the object that holds it.
  Callback run = handler;
  run();
}

void TouchInput::listenForPresses(bool on) {
  if (!_clip) return;
  // Old ids go first, so calling this twice with true doesn't report a press twice.
  for (auto id : _pressListeners) _clip->removeEventListener(id);
  _pressListeners.clear();
  if (!on) return;
  _pressListeners.push_back(
      _clip->addEventListener(EventType::MouseDown, [this](Event& e) { inputDown(e); }));
  _pressListeners.push_back(
      _clip->addEventListener(EventType::TouchBegin, [this](Event& e) { inputDown(e); }));
}

void TouchInput::setEnabled(bool value) {
  if (!_clip || value == _enabled) return;
  _enabled = value;
  listenForPresses(value);
  // Disabling in the middle of a press drops the hold without onUp.
  if (!value) cancel();
}

void TouchInput::startListening() {
  stopListening();
  auto& c = *_clip;
  _clipListeners.push_back(c.addEventListener(EventType::MouseUp, [this](Event& e) { inputUp(e, true); }));
  _clipListeners.push_back(c.addEventListener(EventType::TouchEnd, [this](Event& e) { inputUp(e, true); }));
  _clipListeners.push_back(c.addEventListener(EventType::MouseMove, [this](Event& e) { inputMove(e); }));
  _clipListeners.push_back(c.addEventListener(EventType::TouchMove, [this](Event& e) { inputMove(e); }));
  _clipListeners.push_back(c.addEventListener(EventType::MouseOver, [this](Event& e) { inputOver(e); }));
  _clipListeners.push_back(c.addEventListener(EventType::TouchOver, [this](Event& e) { inputOver(e); }));
  _clipListeners.push_back(c.addEventListener(EventType::MouseOut, [this](Event& e) { inputOut(e); }));
  _clipListeners.push_back(c.addEventListener(EventType::TouchOut, [this](Event& e) { inputOut(e); }));
  // The stage listeners notice a release outside the clip. A clip that isn't on a stage gets its
  // own listeners alone.
  if (platform::display::Stage* stage = c.stage()) {
    _stage = stage->shared_from_this();
    _stageListeners.push_back(
        stage->addEventListener(EventType::MouseUp, [this](Event& e) { inputUp(e, false); }));
    _stageListeners.push_back(
        stage->addEventListener(EventType::TouchEnd, [this](Event& e) { inputUp(e, false); }));
  }
}

void TouchInput::stopListening() {
  if (_clip) {
    for (auto id : _clipListeners) _clip->removeEventListener(id);
  }
  _clipListeners.clear();
  // The stage is held weakly and may be gone by now; then its ids are simply forgotten.
  if (auto stage = _stage.lock()) {
    for (auto id : _stageListeners) stage->removeEventListener(id);
  }
  _stageListeners.clear();
  _stage.reset();
}

void TouchInput::inputDown(Event& e) {
  // A second finger is ignored while one input is held, and so is a second press event for the
  // same input.
  if (holdsAnyInput() || !canStrongHoldInput(e.inputId)) return;
  strongHoldInput(e.inputId);
  startListening();
  const auto local = _clip->globalToLocal({e.stageX, e.stageY});
  validInputDown(local.x, local.y, e.stageX, e.stageY, e.inputId);
  call(onDown);
}

void TouchInput::inputUp(Event& e, bool overClip) {
  // Once the clip's listener has released input 4, a stage call for the same release stops at this
  // check, so onUp isn't followed by a cancel.
  if (!holdsInput(e.inputId)) return;
  // The release bubbles from the clip to the root as well; the clip's listener comes first.
  if (overClip && e.target.get() == _clip.get()) {
    // Released before the hook and callback, so both already see the object as free for a new
    // press.
    releaseInput(e.inputId);
    stopListening();
    const auto local = _clip->globalToLocal({e.stageX, e.stageY});
    validInputUp(local.x, local.y, e.stageX, e.stageY, e.inputId);
    call(onUp);
  } else if (!overClip) {
    // The input was let go elsewhere: the hold ends and onUp doesn't run.
    cancel();
  }
}

void TouchInput::inputMove(Event& e) {
  if (!holdsInput(e.inputId)) return;
  const auto local = _clip->globalToLocal({e.stageX, e.stageY});
  validInputMove(local.x, local.y, e.stageX, e.stageY, e.inputId);
  call(onMove);
}

void TouchInput::inputOver(Event& e) {
  if (!holdsInput(e.inputId)) return;
  const auto local = _clip->globalToLocal({e.stageX, e.stageY});
  validInputOver(local.x, local.y, e.stageX, e.stageY, e.inputId);
  call(onOver);
}

void TouchInput::inputOut(Event& e) {
  if (!holdsInput(e.inputId)) return;
  const auto local = _clip->globalToLocal({e.stageX, e.stageY});
  validInputOut(local.x, local.y, e.stageX, e.stageY, e.inputId);
  call(onOut);
}

// Also reached from a container that takes the input over, so the move and release listeners must
// go together with the hold.
void TouchInput::cancel() {
  stopListening();
  UIObject::cancel();
}

void TouchInput::destroy() {
  UIObject::destroy();
  setEnabled(false);
  // setEnabled returns early when the object is already disabled, so both removals are repeated
  // here. They must precede the reset of the clip, through which the ids are removed.
  stopListening();
  listenForPresses(false);
  _clip.reset();
  onDown = onUp = onMove = onOver = onOut = Callback{};
}

}  // namespace quokka::ui

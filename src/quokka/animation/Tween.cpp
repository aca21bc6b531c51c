/*
 * Moves a target's properties from begin to begin + change, one update call per frame. The
 * constructor resolves names to slots and records both numbers; update then spends the delay,
 * moves time, writes the slots, calls onUpdate and checks whether the pass ended. A dead tween
 * writes nothing more and reports itself finished at its next update.
 */
#include "quokka/animation/Tween.hpp"

#include <cmath>
#include <limits>

#include "platform/log/Log.hpp"

namespace quokka::animation {

namespace {
// Absent or non-numeric option values count as 0.
double number(double v) {
  return std::isfinite(v) ? v : 0;
}

// Drops the fraction and clamps to 0..INT_MAX: 2.9 gives 2, while -1, NaN and infinity give 0. The
// range is checked first because casting an out-of-range double to int is undefined.
int wholePasses(double v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(v);
  if (t > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (t < 0) return 0;
  return static_cast<int>(t);
}
}  // namespace

Tween::Tween(TweenTarget target, double dur, const TweenVars& vars)
    : object(std::move(target)),
      duration(std::isfinite(dur) && dur > 0 ? dur : 0),
      delay(number(vars.delay)),
      repeat(wholePasses(vars.repeat)),
      repeatDelay(number(vars.repeatDelay)),
      yoyo(vars.yoyo),
      reverse(vars.reverse),
      ease(vars.ease ? vars.ease : &Ease::linear),
      paused(vars.paused),
      onUpdate(vars.onUpdate),
      onComplete(vars.onComplete) {
  _props.reserve(vars.props.size());
  for (const auto& [name, value] : vars.props) {
    PropertySlot slot = object.resolve(name);
    if (!slot.valid()) {
      platform::log::warn("tween: the target has no numeric property '{}'; it is left alone", name);
      continue;
    }
    const double begin = slot.get();
    // From 10 to a requested 30, begin is 10 and change is 20.
    _props.push_back(Property{name, slot, begin, value - begin});
  }
}

void Tween::setBegin() {
  for (const Property& p : _props) p.slot.set(p.begin);
}

void Tween::setEnd() {
  for (const Property& p : _props) p.slot.set(p.begin + p.change);
}

bool Tween::update(double deltaTime) {
  if (dead) return true;
  if (paused) return false;
  if (delay > 0) delay -= deltaTime;
  if (delay > 0) return false;

  time += reverse ? -deltaTime : deltaTime;
  // Both ends write exact values instead of eased ones, and the curve is never called with a zero
  // duration.
  if (time <= 0) {
    time = 0;
    setBegin();
  } else if (time >= duration) {
    time = duration;
    setEnd();
  } else {
    for (const Property& p : _props) p.slot.set(ease(time, p.begin, p.change, duration));
  }
  if (onUpdate) {
    onUpdate();
    // A callback may have killed this tween or dropped its manager.
    if (dead) return true;
  }

  // A pass ends when time reaches the end it is running towards.
  const bool passEnded = reverse ? time <= 0 : time >= duration;
  if (!passEnded) return false;
  if (repeat > 0) {
    --repeat;
    delay = repeatDelay;
    // Yoyo turns round from where time stands, while a plain repeat starts again from 0.
    if (yoyo) {
      reverse = !reverse;
    } else {
      time = 0;
    }
    return false;
  }
  onComplete();
  return true;
}

void Tween::kill(bool complete) {
  if (complete) {
    bool atEnd;
    // Works out the resting side from the passes left. Under yoyo each one flips direction:
    // running forward with repeat 1, the last pass runs back, so the tween rests at begin; with
    // repeat 2 it rests at the end.
    if (repeat == 0) {
      atEnd = !reverse;
    } else if (!yoyo) {
      atEnd = true;
    } else {
      const bool odd = (repeat % 2) != 0;
      atEnd = reverse ? odd : !odd;
    }
    if (atEnd) {
      setEnd();
    } else {
      setBegin();
    }
  }
  dead = true;
}

void Tween::destroy() {
  dead = true;
  object = TweenTarget{};
  _props.clear();
  onUpdate = Callback{};
  onComplete = Callback{};
}

double Tween::beginProp(std::string_view name) const {
  for (const Property& p : _props) {
    if (p.name == name) return p.begin;
  }
  return 0;
}

double Tween::changeProp(std::string_view name) const {
  for (const Property& p : _props) {
    if (p.name == name) return p.change;
  }
  return 0;
}

}  // namespace quokka::animation

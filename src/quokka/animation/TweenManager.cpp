#include "quokka/animation/TweenManager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Platform.hpp"

namespace quokka::animation {

TweenManager::~TweenManager() {
  destroy();
}

void TweenManager::activate() {
  if (_tickId != 0) return;
  _platform = &platform::Platform::current();
  _lastTime = static_cast<std::int64_t>(std::floor(_platform->clock().millis()));
  _tickId = _platform->ticker().add([this](double) { onTick(); });
  _platform->ticker().setDue(_tickId, [this] { return nextDueMs(); });
}

double TweenManager::nextDueMs() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double next = kNever;
  for (const auto& t : _tweens) {
    if (t->dead) return -kNever;  // the next pass drops it
    if (t->paused) continue;
    double waitS = t->delay > 0 ? t->delay : 0;
    // A delayed call (no target, no updates) changes nothing until it ends.
    const bool quiet = !t->object && !t->onUpdate && t->repeat == 0;
    if (quiet) {
      waitS += t->reverse ? t->time : t->duration - t->time;
    } else if (waitS <= 0) {
      return -kNever;
    }
    next = std::min(next, static_cast<double>(_lastTime) + waitS * 1000.0);
  }
  return next;
}

void TweenManager::deactivate() {
  if (_tickId == 0) return;
  _platform->ticker().remove(_tickId);
  _tickId = 0;
  _platform = nullptr;
}

void TweenManager::onTick() {
  const auto now = static_cast<std::int64_t>(std::floor(_platform->clock().millis()));
  const std::int64_t step = now - _lastTime;
  _lastTime = now;
  update(static_cast<double>(step) / 1000.0);
}

Tween* TweenManager::addTween(std::unique_ptr<Tween> tween) {
  if (!tween || _destroyed) return nullptr;
  activate();
  _tweens.push_back(std::move(tween));
  return _tweens.back().get();
}

void TweenManager::removeTween(Tween* tween) {
  if (!tween) return;
  if (_pass) {
    // The walk may be inside this very tween; it leaves the list when the walk reaches it.
    for (auto& t : _tweens) {
      if (t.get() == tween) t->kill();
    }
    return;
  }
  auto it = std::remove_if(_tweens.begin(), _tweens.end(), [&](const auto& t) { return t.get() == tween; });
  for (auto d = it; d != _tweens.end(); ++d) (*d)->destroy();
  _tweens.erase(it, _tweens.end());
}

Tween* TweenManager::tweenTo(const TweenTarget& object, double duration, const TweenVars& vars,
                             TweenOptions options) {
  if (_destroyed) return nullptr;
  if (options.kill || options.complete) killTweensOf(object, options.complete);
  return addTween(std::make_unique<Tween>(object, duration, vars));
}

Tween* TweenManager::tweenFrom(const TweenTarget& object, double duration, const TweenVars& vars,
                               TweenOptions options) {
  if (_destroyed) return nullptr;
  if (options.kill || options.complete) killTweensOf(object, options.complete);
  TweenVars back = vars;
  back.props.clear();
  for (const auto& [name, value] : vars.props) {
    PropertySlot slot = object.resolve(name);
    if (!slot.valid()) {
      back.props.emplace_back(name, value);  // the tween reports it
      continue;
    }
    back.props.emplace_back(name, slot.get());
    slot.set(value);
  }
  return addTween(std::make_unique<Tween>(object, duration, back));
}

void TweenManager::pauseTweensOf(const TweenTarget& object) {
  for (auto& t : _tweens) {
    if (t->object && t->object == object) t->paused = true;
  }
}

void TweenManager::resumeTweensOf(const TweenTarget& object) {
  for (auto& t : _tweens) {
    if (t->object && t->object == object) t->paused = false;
  }
}

void TweenManager::killTweensOf(const TweenTarget& object, bool complete) {
  if (!object) return;
  // Indexing: a jump to rest values may run code that adds tweens.
  for (std::size_t i = 0; i < _tweens.size(); ++i) {
    Tween& t = *_tweens[i];
    if (t.object == object) t.kill(complete);
  }
}

Tween* TweenManager::delayedCall(double delay, Callback func, bool kill) {
  if (_destroyed) return nullptr;
  if (kill && func.key()) killDelayedCallsTo(func.key());
  TweenVars vars;
  vars.onComplete = std::move(func);
  return addTween(std::make_unique<Tween>(TweenTarget{}, delay, vars));
}

template <class F>
void TweenManager::forDelayedCalls(Callback::Key func, F&& f) {
  if (!func) return;
  for (auto& t : _tweens) {
    if (!t->object && t->onComplete.key() == func) f(*t);
  }
}

void TweenManager::pauseDelayedCallsTo(Callback::Key func) {
  forDelayedCalls(func, [](Tween& t) { t.paused = true; });
}
void TweenManager::resumeDelayedCallsTo(Callback::Key func) {
  forDelayedCalls(func, [](Tween& t) { t.paused = false; });
}
void TweenManager::killDelayedCallsTo(Callback::Key func) {
  forDelayedCalls(func, [](Tween& t) { t.kill(false); });
}

void TweenManager::update(double deltaTime) {
  if (_destroyed) return;
  Pass pass;
  pass.outer = _pass;
  _pass = &pass;
  std::size_t i = 0;
  while (i < _tweens.size()) {
    Tween* t = _tweens[i].get();
    const bool finished = t->update(deltaTime);
    // A callback destroyed the manager: stop at once, touching nothing of it.
    if (pass.aborted) return;
    if (i >= _tweens.size() || _tweens[i].get() != t) {
      // A nested pass (update called from a callback) changed the list under this one.
      auto it = std::find_if(_tweens.begin(), _tweens.end(), [&](const auto& p) { return p.get() == t; });
      if (it == _tweens.end()) continue;
      i = static_cast<std::size_t>(it - _tweens.begin());
    }
    if (finished) {
      pass.dropped.push_back(std::move(_tweens[i]));
      _tweens.erase(_tweens.begin() + static_cast<std::ptrdiff_t>(i));
      // Inside a nested pass an outer one may still be running this tween's callback.
      if (!pass.outer) pass.dropped.back()->destroy();
    } else {
      ++i;
    }
  }
  _pass = pass.outer;
  if (_pass) {
    // An outer pass may be inside one of these tweens: they live until it unwinds.
    for (auto& d : pass.dropped) _pass->dropped.push_back(std::move(d));
  } else if (_tweens.empty()) {
    deactivate();
  }
}

void TweenManager::pauseAll() {
  for (auto& t : _tweens) t->paused = true;
}

void TweenManager::resumeAll() {
  for (auto& t : _tweens) t->paused = false;
}

void TweenManager::killAll(bool complete) {
  for (std::size_t i = 0; i < _tweens.size(); ++i) _tweens[i]->kill(complete);
}

void TweenManager::destroy() {
  if (_destroyed) return;
  _destroyed = true;
  deactivate();
  Pass* outermost = _pass;
  for (Pass* p = _pass; p; p = p->outer) {
    p->aborted = true;
    outermost = p;
  }
  _pass = nullptr;
  // Last first, without callbacks and without touching any target. Tweens that a
  // running pass may be inside stay allocated until that pass unwinds.
  for (auto it = _tweens.rbegin(); it != _tweens.rend(); ++it) {
    if (outermost) {
      (*it)->dead = true;
      outermost->dropped.push_back(std::move(*it));
    } else {
      (*it)->destroy();
    }
  }
  _tweens.clear();
}

}  // namespace quokka::animation

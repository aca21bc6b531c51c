#pragma once
// Owns and drives a list of tweens and delayed calls, advancing them once per
// frame from the platform clock. It is subscribed to the frame tick only while
// it holds tweens. Destroying it drops every tween without calling back.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Ticker.hpp"
#include "quokka/animation/Tween.hpp"

namespace platform {
class Platform;
}

namespace quokka::animation {

// Options of tweenTo and tweenFrom: first kill the target's running tweens,
// jumping them to their rest values with `complete`.
struct TweenOptions {
  bool kill = false;
  bool complete = false;
};

class TweenManager {
 public:
  TweenManager() = default;
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Appends a tween (the manager owns it) and returns it; none given: nothing happens.
  Tween* addTween(std::unique_ptr<Tween> tween);
  void removeTween(Tween* tween);

  Tween* tweenTo(const TweenTarget& object, double duration, const TweenVars& vars,
                 TweenOptions options = {});
  // The target jumps to the given values now and animates back to where it was.
  Tween* tweenFrom(const TweenTarget& object, double duration, const TweenVars& vars,
                   TweenOptions options = {});
  void pauseTweensOf(const TweenTarget& object);
  void resumeTweensOf(const TweenTarget& object);
  void killTweensOf(const TweenTarget& object, bool complete = false);

  // A tween with no target that runs `func` after `delay` seconds; with `kill`
  // the calls with the same key are killed first.
  Tween* delayedCall(double delay, Callback func, bool kill = false);
  void pauseDelayedCallsTo(Callback::Key func);
  void resumeDelayedCallsTo(Callback::Key func);
  void killDelayedCallsTo(Callback::Key func);
  void pauseDelayedCallsTo(void (*func)()) { pauseDelayedCallsTo(reinterpret_cast<Callback::Key>(func)); }
  void resumeDelayedCallsTo(void (*func)()) { resumeDelayedCallsTo(reinterpret_cast<Callback::Key>(func)); }
  void killDelayedCallsTo(void (*func)()) { killDelayedCallsTo(reinterpret_cast<Callback::Key>(func)); }

  // One pass over the list, advancing every tween by `deltaTime` seconds.
  void update(double deltaTime);

  void pauseAll();
  void resumeAll();
  void killAll(bool complete = false);
  void destroy();

  bool active() const { return _tickId != 0; }
  // The clock time (ms) at which a tween next does something: minus infinity while one runs, the
  // earliest end of a delay (or of a delayed call) while all wait, infinity while all are paused or
  // there are none.
  double nextDueMs() const;
  bool destroyed() const { return _destroyed; }
  std::size_t size() const { return _tweens.size(); }
  const std::vector<std::unique_ptr<Tween>>& tweens() const { return _tweens; }

 private:
  struct Pass {
    bool aborted = false;
    Pass* outer = nullptr;
    std::vector<std::unique_ptr<Tween>> dropped;  // kept alive until the pass unwinds
  };
  void activate();
  void deactivate();
  void onTick();
  template <class F>
  void forDelayedCalls(Callback::Key func, F&& f);

  std::vector<std::unique_ptr<Tween>> _tweens;
  platform::Platform* _platform = nullptr;
  platform::Ticker::Id _tickId = 0;
  std::int64_t _lastTime = 0;
  Pass* _pass = nullptr;
  bool _destroyed = false;
};

}  // namespace quokka::animation

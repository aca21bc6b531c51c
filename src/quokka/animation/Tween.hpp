#pragma once
// One animation: named numeric properties of a target move from the values
// they had when the tween was built towards given values over `duration`
// seconds, shaped by an easing curve. A tween without a target is a delayed
// call: it moves nothing and only completes.
#include <string>
#include <utility>
#include <vector>

#include "quokka/animation/Ease.hpp"
#include "quokka/animation/TweenTarget.hpp"
#include "quokka/ui/Callback.hpp"

namespace quokka::animation {

using Callback = ui::Callback;

// The description of a tween: the options, and every other entry a property
// name with the value it is to reach.
struct TweenVars {
  std::vector<std::pair<std::string, double>> props;
  double delay = 0;
  double repeat = 0;  // further passes; the integer part counts
  double repeatDelay = 0;
  bool yoyo = false;
  bool reverse = false;
  EaseFunction ease = nullptr;  // none: Ease::linear
  bool paused = false;
  Callback onUpdate;
  Callback onComplete;

  // Builder helpers: TweenVars{}.to("alpha", 1).withDelay(0.2)
  TweenVars& to(std::string name, double value) {
    for (auto& p : props) {
      if (p.first == name) {
        p.second = value;
        return *this;
      }
    }
    props.emplace_back(std::move(name), value);
    return *this;
  }
  TweenVars& withDelay(double s) {
    delay = s;
    return *this;
  }
  TweenVars& withRepeat(double n) {
    repeat = n;
    return *this;
  }
  TweenVars& withRepeatDelay(double s) {
    repeatDelay = s;
    return *this;
  }
  TweenVars& withYoyo(bool v = true) {
    yoyo = v;
    return *this;
  }
  TweenVars& withReverse(bool v = true) {
    reverse = v;
    return *this;
  }
  TweenVars& withEase(EaseFunction e) {
    ease = e;
    return *this;
  }
  TweenVars& withPaused(bool v = true) {
    paused = v;
    return *this;
  }
  TweenVars& withOnUpdate(Callback cb) {
    onUpdate = std::move(cb);
    return *this;
  }
  TweenVars& withOnComplete(Callback cb) {
    onComplete = std::move(cb);
    return *this;
  }
};

class Tween {
 public:
  struct Property {
    std::string name;
    PropertySlot slot;
    double begin = 0;
    double change = 0;
  };

  // Begin values are read from the target now, not when the tween first moves.
  Tween(TweenTarget object, double duration, const TweenVars& vars);
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // One frame; true when the tween is finished and is to be removed.
  bool update(double deltaTime);
  // Marks the tween dead; with `complete` the target first jumps to where the
  // tween would have come to rest. No callback runs.
  void kill(bool complete = false);
  // Drops the target, the properties and the callbacks.
  void destroy();

  // Begin and change of a property; 0 for a name the tween does not move.
  double beginProp(std::string_view name) const;
  double changeProp(std::string_view name) const;
  const std::vector<Property>& properties() const { return _props; }

  TweenTarget object;
  double time = 0;
  double duration = 0;
  double delay = 0;
  int repeat = 0;
  double repeatDelay = 0;
  bool yoyo = false;
  bool reverse = false;
  EaseFunction ease = &Ease::linear;
  bool paused = false;
  bool dead = false;
  Callback onUpdate;
  Callback onComplete;

 private:
  void setBegin();
  void setEnd();
  std::vector<Property> _props;
};

}  // namespace quokka::animation

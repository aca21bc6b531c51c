#pragma once
// A callback: a function with its arguments already bound, or nothing.
// Buttons, drag objects, alerts and tweens take it. Calling an empty one does
// nothing. A callback may carry a key, the identity of its function, so that
// delayed calls can be found again (a plain function pointer is its own key).
#include <functional>
#include <utility>

namespace quokka::ui {

class Callback {
 public:
  using Key = const void*;

  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): "no callback"
  template <class F>
  requires std::is_invocable_v<F&> &&(!std::is_same_v<std::decay_t<F>, Callback>)
      Callback(F&& fn, Key key = nullptr)  // NOLINT(google-explicit-constructor)
      : _fn(std::forward<F>(fn)), _key(key) {}
  // A plain function keys itself, so delayed calls to it can be killed by naming it.
  Callback(void (*fn)())  // NOLINT(google-explicit-constructor)
      : _fn(fn), _key(fn ? reinterpret_cast<Key>(fn) : nullptr) {}

  // `func` with `params` bound: bind(f, item) calls f(item).
  template <class F, class... Params>
  static Callback bind(F&& fn, Params&&... params) {
    return Callback(std::bind_front(std::forward<F>(fn), std::forward<Params>(params)...));
  }
  static Callback keyed(Key key, std::function<void()> fn) { return Callback(std::move(fn), key); }

  void operator()() const {
    if (_fn) _fn();
  }
  bool empty() const { return !_fn; }
  explicit operator bool() const { return static_cast<bool>(_fn); }
  Key key() const { return _key; }

 private:
  std::function<void()> _fn;
  Key _key = nullptr;
};

}  // namespace quokka::ui

/*
 * Turns raw SDL events into plain values and times the frames, each piece keeping its own small
 * state and making no SDL calls. A finger gets its id from `down`, or from `find` if its press
 * never arrived, and holds it until `up` erases the entry. `frontFor` only classifies an event;
 * `set` keeps the state and reports changes. `frameRun` and `presented` both write the due time
 * that `waitMs` reads.
 */
#include "platform/sdl/Input.hpp"

#include <limits>

namespace platform::sdl {

bool TouchIds::inUse(std::int32_t id) const {
  for (const auto& [key, v] : _ids) {
    if (v == id) return true;
  }
  return false;
}

std::int32_t TouchIds::down(SDL_TouchID device, SDL_FingerID finger) {
  const auto key = std::make_pair(device, finger);
  if (auto it = _ids.find(key); it != _ids.end()) return it->second;
  std::int32_t id = -1;
  // SDL finger ids are 64-bit, so the range is tested before the cast. Finger 0 on a second
  // device, while id 0 is held, fails `inUse` and gets 1.
  if (finger >= 0 && finger < display::kMouseInputId && !inUse(static_cast<std::int32_t>(finger))) {
    id = static_cast<std::int32_t>(finger);
  } else {
    id = 0;
    while (inUse(id)) ++id;
  }
  _ids[key] = id;
  return id;
}

std::int32_t TouchIds::find(SDL_TouchID device, SDL_FingerID finger) {
  const auto it = _ids.find(std::make_pair(device, finger));
  return it != _ids.end() ? it->second : down(device, finger);
}

std::int32_t TouchIds::up(SDL_TouchID device, SDL_FingerID finger) {
  // An unknown finger is given an id here and loses it on the next line, so the caller still gets
  // a usable one.
  const std::int32_t id = find(device, finger);
  _ids.erase(std::make_pair(device, finger));
  return id;
}

std::optional<display::Key> keyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_AC_BACK:
      return display::Key::Back;
    case SDLK_BACKSPACE:
      return display::Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return display::Key::Enter;
    case SDLK_ESCAPE:
      return display::Key::Escape;
    case SDLK_LEFT:
      return display::Key::Left;
    case SDLK_RIGHT:
      return display::Key::Right;
    default:
      return std::nullopt;
  }
}

std::optional<bool> Activity::frontFor(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      return false;
    case SDL_APP_DIDENTERFOREGROUND:
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          return true;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

Activity::Change Activity::set(bool front) {
  if (front == _front) return Change::None;
  _front = front;
  return front ? Change::Activated : Change::Deactivated;
}

void FramePacer::setRate(double fps) {
  // Written as a negation so that NaN is refused too; a refused rate leaves the old period.
  if (!(fps > 0) || fps > 1000) return;
  _periodMs = 1000.0 / fps;
}

double FramePacer::waitMs(double nowMs) const {
  return _nextMs > nowMs ? _nextMs - nowMs : 0;
}

void FramePacer::frameRun(double nowMs) {
  // At a 20 ms period, a frame due at 100 and run at 105 makes the next due at 120. Run at 130
  // instead, 120 has passed and the next is due at 150.
  _nextMs += _periodMs;
  // Behind (a stall or a slow frame) or far ahead (the clock started late): start again from now.
  if (_nextMs <= nowMs || _nextMs > nowMs + 2 * _periodMs) _nextMs = nowMs + _periodMs;
}

void FramePacer::presented(double nowMs) {
  if (!_vsync) return;
  // A quarter period, capped at 2 ms: a 20 ms period gives 18 ms to the next frame, a 4 ms period
  // gives 3.
  const double slack = _periodMs / 4 < 2 ? _periodMs / 4 : 2;
  _nextMs = nowMs + _periodMs - slack;
}

}  // namespace platform::sdl

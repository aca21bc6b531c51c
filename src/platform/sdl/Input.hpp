#pragma once
// Pieces of the SDL backend that hold no SDL state: touch id assignment,
// key translation, the front/back state of the app and frame pacing.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/display/Event.hpp"

namespace platform::sdl {

// Gives every finger on the screen a distinct 32-bit input id for as long as it
// is down. SDL's ids are 64-bit and per touch device; a finger keeps its own id
// when it fits, else it gets the lowest free one. The mouse id is never handed out.
class TouchIds {
 public:
  std::int32_t down(SDL_TouchID device, SDL_FingerID finger);
  // The id of a finger that is down, or a new one for a finger whose press was missed.
  std::int32_t find(SDL_TouchID device, SDL_FingerID finger);
  // Returns the finger's id and frees it.
  std::int32_t up(SDL_TouchID device, SDL_FingerID finger);
  std::size_t active() const { return _ids.size(); }

 private:
  bool inUse(std::int32_t id) const;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int32_t> _ids;
};

// The named key an SDL key press stands for, if any. Printable keys come as text instead.
std::optional<display::Key> keyFor(SDL_Keycode code);

// Whether the app is in front. Several SDL events report one change (focus
// lost, hidden and minimised for one minimise), so only a change of state counts.
class Activity {
 public:
  enum class Change { None, Activated, Deactivated };
  // What a window or app event means for the state; None for unrelated events.
  static std::optional<bool> frontFor(const SDL_Event& e);
  Change set(bool front);
  bool front() const { return _front; }

 private:
  bool _front = false;
};

// Times the frames: each frame is due one period after the previous one was due,
// so a steady rate keeps without drift; after a stall the schedule restarts
// instead of running a burst of late frames.
class FramePacer {
 public:
  void setRate(double fps);
  double period() const { return _periodMs; }
  // Milliseconds to wait from `nowMs` until the next frame is due (0 when due).
  double waitMs(double nowMs) const;
  // Marks a frame as run at `nowMs` and schedules the next one.
  void frameRun(double nowMs);
  double nextDueMs() const { return _nextMs; }
  // With vsync a present waits for the display's refresh, so the schedule follows
  // the presents: the next frame is due one period after one, a little early so
  // that its own present meets the refresh it aims at.
  void setVsync(bool on) { _vsync = on; }
  void presented(double nowMs);

 private:
  double _periodMs = 1000.0 / 30;
  double _nextMs = 0;
  bool _vsync = false;
};

}  // namespace platform::sdl

#pragma once
// An SDL window event of one kind, as the window manager sends it.
#include <SDL.h>

namespace platform::sdl {

inline SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

}  // namespace platform::sdl

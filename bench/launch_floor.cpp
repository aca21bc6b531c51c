// The floor of a launch: the least an SDL program does to show a frame. It opens a window
// surface, fills it, presents that one frame and prints the monotonic clock at that moment in the
// words Brightleaf's own log line uses, so bench/launch_compare.py times both the same way. Then
// it stays open, handling events, until it is told to end.
//   launch_floor WIDTH HEIGHT
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
volatile std::sig_atomic_t stopping = 0;
}

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 405;
  const int height = argc > 2 ? std::atoi(argv[2]) : 720;
  std::signal(SIGTERM, [](int) { stopping = 1; });
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "launch_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("launch floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "launch_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF4, 0xE9, 0xC8));
  SDL_UpdateWindowSurface(window);
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::printf("first frame presented (monotonic clock %.3f s)\n", now);
  std::fflush(stdout);
  while (!stopping) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) stopping = 1;
    SDL_Delay(10);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

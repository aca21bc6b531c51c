#pragma once
// How the app runs in a window: the size, the data and log files, the frame
// rate and limits. The executable's command line fills these in.
#include <string>

namespace platform::sdl {

// How frames reach the window: copied into the window's own surface (no GPU
// context at all), or uploaded as a texture of SDL's GL renderer.
enum class Presenter { Surface, Gl };

struct RunOptions {
  int width = 405;
  int height = 720;
  bool fullscreen = false;
  std::string dataDir;      // empty: the platform's per-user directory
  std::string logFile;      // empty: stderr only
  std::string headlessPng;  // non-empty: draw the first screen offscreen to this file and exit
  long frames = -1;         // quit after this many frames (smoke tests); negative: run until closed
  double quitAfterMs = -1;  // quit after this much time since start; negative: never
  double frameRate = 30;
  Presenter presenter = Presenter::Surface;
  // The window opens on a thread of its own while the app builds and draws its first screen at the
  // asked size (X11 and Wayland allow SDL's video to be opened off the thread that then uses it).
  bool windowOnThread = false;
  bool verbose = false;         // every log line on the terminal, not only warnings and errors
  std::string appName = "app";  // the window title and the per-user folder's name (the app's)
};

}  // namespace platform::sdl

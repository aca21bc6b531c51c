#pragma once
// Command-line options of the game's executable. Unknown options and bad values
// are reported in the debug log and skipped; the defaults stay in force.
#include <string>
#include <vector>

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
  bool help = false;
  std::string appName = "app";  // the window title and the per-user folder's name (the app's)
};

struct ParsedOptions {
  RunOptions options;
  std::vector<std::string> problems;  // one message per rejected argument
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
ParsedOptions parseOptions(int argc, const char* const* argv);

// Parses "WxH" with both sides in 1..16384. Returns false on anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

const char* usageText();

}  // namespace platform::sdl

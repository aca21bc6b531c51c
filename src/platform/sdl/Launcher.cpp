#include "platform/sdl/Launcher.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/PangoText.hpp"

namespace platform::sdl {

int renderFirstScreenPng(const RunOptions& options, const StartFn& onStart) {
  headless::HeadlessOptions ho;
  ho.width = options.width;
  ho.height = options.height;
  ho.frameRate = options.frameRate;
  ho.dataDir = options.dataDir.empty() ? "." : options.dataDir;
  headless::HeadlessRuntime rt(ho);
  if (onStart) onStart(rt.stage());
  rt.stage().activate();
  rt.advance(0.1);
  if (!rt.screenshot(options.headlessPng)) {
    log::error("cannot write the first screen to {}", options.headlessPng);
    return 1;
  }
  log::info("first screen written to {}", options.headlessPng);
  return 0;
}

int runMain(const RunOptions& o, const StartFn& onStart) {
  // A normal start keeps the terminal quiet: warnings and errors only, unless asked.
  log::setStderrLevel(o.verbose ? log::Level::Debug : log::Level::Warn);
  if (!o.logFile.empty() && !log::setFile(o.logFile)) log::error("cannot write the log file {}", o.logFile);
  if (!o.headlessPng.empty()) return renderFirstScreenPng(o, onStart);
  // The fonts load while the window opens.
  text::warmUpInBackground(text::TextFormat{});
  struct Joined {
    ~Joined() { text::awaitWarmUp(); }
  } joined;
  SdlRuntime runtime(o);
  // Without a display there is nothing to play on: say so and stop, unless a run without a
  // window was asked for (a driver named in SDL_VIDEODRIVER, or a run of a set length).
  if (!runtime.hasWindow() && !SdlRuntime::windowlessAsked(o)) {
    std::fprintf(stderr,
                 "%s: no display to show the game on. Start it from a desktop session, or use --drive or "
                 "--headless-png FILE to run it without a window.\n",
                 o.appName.c_str());
    return 1;
  }
  return runtime.run(onStart);
}

}  // namespace platform::sdl

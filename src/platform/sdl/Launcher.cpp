#include "platform/sdl/Launcher.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/PangoText.hpp"

namespace platform::sdl {

std::string composeCacheFolder(const char* composeCache, const char* xdgCache, const char* home,
                               const std::string& appName) {
  if (composeCache) return {};
  std::filesystem::path base;
  if (xdgCache && *xdgCache == '/')
    base = xdgCache;
  else if (home && *home == '/')
    base = std::filesystem::path(home) / ".cache";
  else
    return {};
  return (base / appName / "compose").string();
}

bool windowOnThreadFits(const RunOptions& o, const char* display, const char* waylandDisplay,
                        const char* sessionBus) {
#if defined(__linux__) && !defined(__ANDROID__)
  // A GL renderer's context belongs to the thread that made it, so only the window surface is made
  // off the app's thread. Without a session bus address, SDL's D-Bus set-up forks a helper to find
  // one; a fork from that thread while the app's thread holds locks can leave the helper hung before
  // it runs, and the window with it, so the window then opens on the app's thread.
  const bool named = (display && *display) || (waylandDisplay && *waylandDisplay);
  return named && sessionBus && *sessionBus && o.presenter == Presenter::Surface;
#else
  (void)o, (void)display, (void)waylandDisplay, (void)sessionBus;
  return false;
#endif
}

namespace {

// Opening an X display parses the locale's whole compose table, character by character (about
// 16 ms); given a folder, libX11 keeps it compiled there and later starts read that. Dead keys and
// compose sequences work as before. Set before SDL opens the display.
void useComposeCache(const std::string& appName) {
#if defined(__linux__) && !defined(__ANDROID__)
  const std::string folder = composeCacheFolder(std::getenv("XCOMPOSECACHE"), std::getenv("XDG_CACHE_HOME"),
                                                std::getenv("HOME"), appName);
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    log::debug("no compose cache folder {}: {}", folder, ec.message());
    return;
  }
  setenv("XCOMPOSECACHE", folder.c_str(), 0);
#else
  (void)appName;
#endif
}

}  // namespace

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
  useComposeCache(o.appName);
  RunOptions options = o;
  options.windowOnThread = windowOnThreadFits(o, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                              std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  SdlRuntime runtime(options);
  // Without a display there is nothing to play on: say so and stop, unless a run without a
  // window was asked for (a driver named in SDL_VIDEODRIVER, or a run of a set length).
  const auto noDisplay = [&] {
    std::fprintf(stderr,
                 "%s: no display to show the game on. Start it from a desktop session, or use --drive or "
                 "--headless-png FILE to run it without a window.\n",
                 o.appName.c_str());
    return 1;
  };
  if (!options.windowOnThread && !runtime.hasWindow() && !SdlRuntime::windowlessAsked(o)) return noDisplay();
  const int status = runtime.run(onStart);
  if (!runtime.hasWindow() && !SdlRuntime::windowlessAsked(o)) return noDisplay();
  return status;
}

}  // namespace platform::sdl

#include "platform/sdl/SdlRuntime.hpp"

#include <cairo.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log/Log.hpp"

namespace platform::sdl {
namespace {

enum PointerKind { kDown, kMove, kUp };

const char* windowEventName(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return "focus lost";
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return "focus gained";
    case SDL_WINDOWEVENT_MINIMIZED:
      return "minimised";
    case SDL_WINDOWEVENT_RESTORED:
      return "restored";
    case SDL_WINDOWEVENT_HIDDEN:
      return "hidden";
    case SDL_WINDOWEVENT_SHOWN:
      return "shown";
    default:
      return "window event";
  }
}

const char* whyFor(const SDL_Event& e) {
  if (e.type == SDL_APP_WILLENTERBACKGROUND) return "entering the background";
  if (e.type == SDL_APP_DIDENTERFOREGROUND) return "back in the foreground";
  if (e.type == SDL_WINDOWEVENT) return windowEventName(e.window.event);
  return "event";
}

std::string resolveDataDir(const std::string& chosen, const std::string& appName) {
  namespace fs = std::filesystem;
  if (!chosen.empty()) {
    std::error_code ec;
    fs::create_directories(chosen, ec);
    if (ec) log::error("cannot create the data directory {}: {}", chosen, ec.message());
    return chosen;
  }
  if (char* pref = SDL_GetPrefPath(appName.c_str(), appName.c_str())) {
    std::string dir = pref;
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  log::warn("no per-user data directory ({}); using the current directory", SDL_GetError());
  return ".";
}

}  // namespace

double millisSinceProcessStart() {
#ifdef __linux__
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto paren = all.rfind(')');
  if (paren == std::string::npos) return -1;
  std::istringstream fields(all.substr(paren + 2));
  std::string f;
  // After the command name come the state (field 3) and more; the start time is field 22.
  for (int i = 3; i <= 22 && fields >> f; ++i) {
    if (i == 22) {
      const long ticks = sysconf(_SC_CLK_TCK);
      timespec now{};
      if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
      const double startMs = std::stod(f) * 1000.0 / static_cast<double>(ticks);
      return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - startMs;
    }
  }
#endif
  return -1;
}

SdlRuntime::SdlRuntime(const RunOptions& options)
    : _options(options), _clock(std::make_shared<SystemClock>()) {
  _platform.setClock(_clock);
  _startMs = _clock->millis();
  // Fingers are reported as touches and also as the mouse; the mouse is never reported as a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // The screen saver follows the app's keep-awake request rather than SDL's default.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  int width = options.width, height = options.height;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
    _sdlVideo = _sdlEvents = true;
    // Without a display SDL may pick a driver that draws nowhere; that only serves when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !(chosen && *chosen)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      _sdlVideo = false;
      log::error("no display found (only SDL's {} video driver is available); running without a window",
                 driver);
    } else if (!openWindow(options, width, height)) {
      closeWindow();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      _sdlVideo = false;
      log::error("no window could be opened; running without a window");
    }
    // Closing video closes SDL's events too; they still bring the quit signals.
    if (!_sdlVideo) _sdlEvents = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  } else {
    log::error("no display ({}); running without a window", SDL_GetError());
    _sdlEvents = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  }

  _device = std::make_shared<SdlDevice>(_sdlVideo);
  _device->setDpi(_sdlVideo ? SdlDevice::displayDpi(SDL_GetWindowDisplayIndex(_window)) : 160);
  _device->setFrameRate(options.frameRate);
  _pacer.setRate(_device->frameRate());
  _pacer.setVsync(_vsync);
  _device->onFrameRate = [this](double fps) { _pacer.setRate(fps); };
  // Text input runs only while an input field has the focus.
  if (_sdlVideo) SDL_StopTextInput();

  _stage = std::make_shared<display::Stage>(width, height);
  if (_window) _renderer = std::make_unique<render::Renderer>(width, height);
  _platform.setDevice(_device);
  _platform.random().reseed(static_cast<std::uint64_t>(_clock->wallMillis()) ^ SDL_GetPerformanceCounter());
  _platform.setAppName(options.appName);
  _platform.setDataDir(resolveDataDir(options.dataDir, options.appName));
  _platform.setStage(_stage.get());
  _scope = std::make_unique<ScopedPlatform>(_platform);
  log::info("stage {}x{}, {} dpi, {} fps{}, data in {}", width, height, _device->dpi(), _device->frameRate(),
            _vsync ? " (vsync)" : "", _platform.dataDir());
}

SdlRuntime::~SdlRuntime() {
  _stage->removeAllChildren();
  _platform.setStage(nullptr);
  _scope.reset();
  _renderer.reset();
  closeWindow();
  if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (_sdlEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool SdlRuntime::openWindow(const RunOptions& o, int& width, int& height) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  _window = SDL_CreateWindow(o.appName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, flags);
  if (!_window) {
    log::error("cannot create the window: {}", SDL_GetError());
    return false;
  }
  _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!_sdlRenderer) {
    log::warn("no accelerated renderer ({}); drawing in software", SDL_GetError());
    _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!_sdlRenderer) {
    log::error("cannot create a renderer: {}", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_sdlRenderer, &info) == 0) _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // The stage has the window's pixel size, fixed from here on.
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(_sdlRenderer, &w, &h) != 0 || w <= 0 || h <= 0)
    SDL_GetWindowSize(_window, &w, &h);
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
  _texture =
      SDL_CreateTexture(_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!_texture) {
    log::error("cannot create the frame texture: {}", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  log::debug(
      "window {}x{} on the {} video driver with the {} renderer, open {:.1f} ms after the runtime started",
      width, height, driver ? driver : "?", info.name ? info.name : "?", _clock->millis() - _startMs);
  return true;
}

void SdlRuntime::closeWindow() {
  if (_texture) SDL_DestroyTexture(_texture);
  if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
  if (_window) SDL_DestroyWindow(_window);
  _texture = nullptr;
  _sdlRenderer = nullptr;
  _window = nullptr;
}

void SdlRuntime::start(const StartFn& onStart) {
  // Opening the window may hide and show it again (a renderer can need a new
  // window); those events are not the app leaving the front.
  if (_sdlEvents) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (!Activity::frontFor(e)) handleEvent(e);
    }
  }
  if (onStart) onStart(*_stage);
  log::debug("first screen built {:.1f} ms after the runtime started", _clock->millis() - _startMs);
  // The app starts in front.
  setFront(true, "start");
}

int SdlRuntime::run(const StartFn& onStart) {
  start(onStart);
  while (!_quit) {
    waitForNextFrame();
    if (_quit) break;
    frame();
    if (_options.frames > 0 && static_cast<long>(_framesRun) >= _options.frames) _quit = true;
    if (_options.quitAfterMs >= 0 && _clock->millis() - _startMs >= _options.quitAfterMs) _quit = true;
  }
  log::info("quit after {} frames ({} presented)", _framesRun, _presented);
  return 0;
}

void SdlRuntime::waitForNextFrame() {
  for (;;) {
    pumpEvents();
    if (_quit) return;
    const double wait = _pacer.waitMs(_clock->millis());
    if (wait < 1) return;  // within a millisecond of the frame time
    const int ms = static_cast<int>(wait);
    SDL_Event e;
    if (_sdlVideo) {
      // Sleeps until an event arrives or the frame is due.
      if (SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
    } else {
      // Without video SDL would poll for events every millisecond; a plain sleep serves.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
}

void SdlRuntime::pumpEvents() {
  if (!_sdlEvents) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
}

void SdlRuntime::frame() {
  const double now = _clock->millis();
  _stage->runFrame(_platform);
  ++_framesRun;
  _pacer.frameRun(now);
  if (_window) {
    present();
  } else if (_framesRun == 1) {
    log::info("first frame run without a window");
  }
}

void SdlRuntime::present() {
  // Nothing to show while the window is away; the image is brought up to date on return.
  if (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
  const bool drawn = _renderer->renderStage(*_stage);
  if (!drawn && !_exposed) return;
  if (drawn) {
    cairo_surface_t* s = _renderer->surface();
    cairo_surface_flush(s);
    if (SDL_UpdateTexture(_texture, nullptr, cairo_image_surface_get_data(s),
                          cairo_image_surface_get_stride(s)) != 0) {
      log::error("cannot update the frame texture: {}", SDL_GetError());
      return;
    }
  }
  SDL_RenderClear(_sdlRenderer);
  SDL_RenderCopy(_sdlRenderer, _texture, nullptr, nullptr);
  SDL_RenderPresent(_sdlRenderer);
  _exposed = false;
  ++_presented;
  _pacer.presented(_clock->millis());
  if (_presented == 1) {
    log::info(
        "first frame presented {:.1f} ms after the runtime started ({:.0f} ms after the process started)",
        _clock->millis() - _startMs, millisSinceProcessStart());
  }
}

void SdlRuntime::setFront(bool front, const char* why) {
  if (_activity.set(front) == Activity::Change::None) return;
  _device->setFront(front);
  if (front) {
    log::info("app activated ({})", why);
    _stage->activate();
  } else {
    log::info("app deactivated ({})", why);
    _stage->deactivate();
  }
}

void SdlRuntime::windowToStage(double wx, double wy, double& sx, double& sy) const {
  sx = wx;
  sy = wy;
  if (!_window) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  if (ww > 0 && wh > 0) {
    sx = wx * _stage->stageWidth() / ww;
    sy = wy * _stage->stageHeight() / wh;
  }
}

void SdlRuntime::pointer(int kind, std::int32_t id, double x, double y, bool touch) {
  switch (kind) {
    case kDown:
      log::debug("pointer down {} {} at {:.0f},{:.0f}", touch ? "touch" : "mouse", id, x, y);
      _stage->pointerDown(id, x, y, touch);
      break;
    case kMove:
      _stage->pointerMove(id, x, y, touch);
      break;
    default:
      log::debug("pointer up {} {} at {:.0f},{:.0f}", touch ? "touch" : "mouse", id, x, y);
      _stage->pointerUp(id, x, y, touch);
      break;
  }
}

void SdlRuntime::handleEvent(const SDL_Event& e) {
  if (auto front = Activity::frontFor(e)) {
    setFront(*front, whyFor(e));
    if (*front) _exposed = true;
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      _quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) _exposed = true;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) _quit = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      double x = 0, y = 0;
      windowToStage(e.button.x, e.button.y, x, y);
      pointer(e.type == SDL_MOUSEBUTTONDOWN ? kDown : kUp, display::kMouseInputId, x, y, false);
      break;
    }
    case SDL_MOUSEMOTION: {
      double x = 0, y = 0;
      windowToStage(e.motion.x, e.motion.y, x, y);
      pointer(kMove, display::kMouseInputId, x, y, false);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions come as fractions of the window.
      const double x = static_cast<double>(e.tfinger.x) * _stage->stageWidth();
      const double y = static_cast<double>(e.tfinger.y) * _stage->stageHeight();
      if (e.type == SDL_FINGERDOWN) {
        pointer(kDown, _touches.down(e.tfinger.touchId, e.tfinger.fingerId), x, y, true);
      } else if (e.type == SDL_FINGERMOTION) {
        pointer(kMove, _touches.find(e.tfinger.touchId, e.tfinger.fingerId), x, y, true);
      } else {
        pointer(kUp, _touches.up(e.tfinger.touchId, e.tfinger.fingerId), x, y, true);
      }
      break;
    }
    case SDL_TEXTINPUT:
      log::debug("text input \"{}\"", e.text.text);
      _stage->textInput(e.text.text);
      break;
    case SDL_KEYDOWN: {
      const auto key = keyFor(e.key.keysym.sym);
      if (!key) break;
      if (*key == display::Key::Back) {
        if (e.key.repeat) break;
        // The back key never leaves the app by itself; it reaches the app as an event.
        const bool consumed = _stage->backKey();
        log::debug("back key {}", consumed ? "consumed by the app" : "ignored");
        break;
      }
      if (e.key.repeat && *key != display::Key::Backspace) break;
      _stage->keyDown(*key);
      break;
    }
    default:
      break;
  }
}

}  // namespace platform::sdl

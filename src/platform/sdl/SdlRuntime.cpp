#include "platform/sdl/SdlRuntime.hpp"

#include <cairo.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/log/Log.hpp"
#include "platform/sdl/DataFolder.hpp"
#include "platform/store/UserDirs.hpp"

namespace platform::sdl {
namespace {

// The values of pointer's kind argument, which is a plain int in the header because this enum is
// local to the implementation.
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

// The folder asked for, else the per-user one; made if it is not there yet.
std::string resolveDataDir(const std::string& chosen, const std::string& appName) {
  std::string dir = chosen.empty() ? userDataFolder(appName) : chosen;
  if (dir.empty()) {
    log::warn("no per-user data folder (neither XDG_DATA_HOME nor HOME names one); using the current folder");
    return ".";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) log::error("cannot create the data directory {}: {}", dir, ec.message());
  return dir;
}

// The window opening on its thread (RunOptions::windowOnThread), which SDL's other users wait for.
std::mutex g_openerMutex;
std::thread* g_opener = nullptr;

}  // namespace

void awaitVideo() {
  const std::lock_guard<std::mutex> lock(g_openerMutex);
  if (g_opener && g_opener->joinable()) g_opener->join();
}

bool SdlRuntime::windowlessAsked(const RunOptions& o) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  return (driver && *driver) || o.frames > 0 || o.quitAfterMs >= 0;
}

// Subtracts the process's start time from the current time, both counted from boot. With 100 ticks
// per second, a start field of 5000 is 50000 ms; at 62.5 s after boot the result is 12500.
double millisSinceProcessStart() {
#ifdef __linux__
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself contain spaces or a ')', so fields are
  // counted from after the last one.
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
  // The window surface is plain memory sent to the display, never a texture of a hidden GL renderer.
  if (options.presenter == Presenter::Surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  int width = options.width, height = options.height;
  // SDL's clock starts here, not on the window's thread at the same moment.
  const std::uint64_t counter = SDL_GetPerformanceCounter();
  // On a thread of its own, everything below but the window and the device's screen is ready
  // before the window is: the first screen is built and drawn at the asked size meanwhile (see
  // awaitWindow).
  _opening = options.windowOnThread;
  if (_opening) {
    const std::lock_guard<std::mutex> lock(g_openerMutex);
    _opener = std::thread([this] {
      _openedWidth = _options.width;
      _openedHeight = _options.height;
      openDisplay(_openedWidth, _openedHeight);
#if SDL_VERSION_ATLEAST(2, 0, 16)
      SDL_TLSCleanup();  // SDL's data for this thread (its last error) goes with it
#endif
    });
    g_opener = &_opener;
  } else {
    openDisplay(width, height);
  }

  _device = std::make_shared<SdlDevice>(false);
  _device->setFrameRate(options.frameRate);
  _pacer.setRate(_device->frameRate());
  _device->onFrameRate = [this](double fps) { _pacer.setRate(fps); };

  _stage = std::make_shared<display::Stage>(width, height);
  if (_opening || _window) _renderer = std::make_unique<render::Renderer>(width, height);
  _platform.setDevice(_device);
  _platform.random().reseed(static_cast<std::uint64_t>(_clock->wallMillis()) ^ counter);
  _platform.setAppName(options.appName);
  // Without a display, and none asked for, nothing will run: no data folder is made for it.
  if (_opening || _window || windowlessAsked(options))
    _platform.setDataDir(resolveDataDir(options.dataDir, options.appName));
  _platform.setDocumentsDir(store::documentsDir());
  _platform.setStage(_stage.get());
  _scope = std::make_unique<ScopedPlatform>(_platform);
  if (!_opening) videoReady();
}

void SdlRuntime::openDisplay(int& width, int& height) {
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
      log::info("no display found (only SDL's {} video driver is available); running without a window",
                driver);
    } else if (!openWindow(_options, width, height)) {
      closeWindow();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      _sdlVideo = false;
      log::warn("no window could be opened; running without a window");
    }
    // Closing video closes SDL's events too; they still bring the quit signals.
    if (!_sdlVideo) _sdlEvents = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  } else {
    log::info("no display ({}); running without a window", SDL_GetError());
    _sdlEvents = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  }
}

void SdlRuntime::videoReady() {
  // Text input runs only while an input field has the focus.
  _device->setVideo(_sdlVideo);
  _device->setDpi(_sdlVideo ? SdlDevice::displayDpi(SDL_GetWindowDisplayIndex(_window)) : 160);
  _pacer.setVsync(_vsync);
  log::info("stage {}x{}, {} dpi, {} fps{}, data in {}", _stage->stageWidth(), _stage->stageHeight(),
            _device->dpi(), _device->frameRate(), _vsync ? " (vsync)" : "", _platform.dataDir());
}

void SdlRuntime::joinOpener() {
  const std::lock_guard<std::mutex> lock(g_openerMutex);
  if (_opener.joinable()) _opener.join();
  if (g_opener == &_opener) g_opener = nullptr;
}

void SdlRuntime::awaitWindow() {
  if (!_opening) return;
  _opening = false;
  joinOpener();
  if (!_window) {
    _renderer.reset();
    videoReady();
    return;
  }
  // A window that came out at another size (fitted to the screen): the stage follows it.
  if (_openedWidth != _renderer->width() || _openedHeight != _renderer->height()) _sizeChanged = true;
  _settling = true;
}

void SdlRuntime::settle() {
  // What can wait until the first frame is on screen: the device's video, the opening's events.
  if (!_settling) return;
  _settling = false;
  videoReady();
  drainOpeningEvents();
}

void SdlRuntime::drainOpeningEvents() {
  // Opening the window may hide and show it again (a renderer can need a new
  // window); those events are not the app leaving the front.
  if (!_sdlEvents) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (!Activity::frontFor(e)) handleEvent(e);
  }
}

SdlRuntime::~SdlRuntime() {
  joinOpener();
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
  // Resizable as a desktop program is: a new size is laid out anew (the app fits it, never stretched).
  // In a page the canvas follows its box at the device's pixel ratio (platform/web); a resizable
  // window there would have SDL size the canvas to the viewport in CSS pixels instead.
#ifdef __EMSCRIPTEN__
  Uint32 flags = SDL_WINDOW_SHOWN;
#else
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
#endif
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  _window = SDL_CreateWindow(o.appName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, flags);
  if (!_window) {
    log::error("cannot create the window: {}", SDL_GetError());
    return false;
  }
  if (!o.fullscreen) fitWindowToScreen();
  _presenter = o.presenter;
  if (_presenter == Presenter::Surface) {
    // The window's own pixels: no GPU context is made, and only changed areas are sent.
    _windowSurface = SDL_GetWindowSurface(_window);
    if (_windowSurface && _windowSurface->w > 0 && _windowSurface->h > 0) {
      width = _windowSurface->w;
      height = _windowSurface->h;
      const char* driver = SDL_GetCurrentVideoDriver();
      log::debug(
          "window {}x{} on the {} video driver with its window surface, open {:.1f} ms after the runtime "
          "started",
          width, height, driver ? driver : "?", _clock->millis() - _startMs);
      return true;
    }
    log::warn("no window surface ({}); presenting through SDL's renderer instead", SDL_GetError());
    _windowSurface = nullptr;
    _presenter = Presenter::Gl;
  }
  return openGlRenderer(width, height);
}

void SdlRuntime::fitWindowToScreen() {
#ifdef __EMSCRIPTEN__
  // A page's canvas follows its box at the device's pixel ratio (platform/web): the screen's
  // bounds there are in CSS pixels and say nothing about the canvas.
  return;
#endif
  constexpr int kFrameGuess = 64;  // more than any title bar and frame
  // A window taller or wider than the screen's free area (without its panels) would put the app's
  // buttons out of reach: it is made smaller, keeping its shape, frame and title bar included.
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &area) != 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (w > area.w || h > area.h || w + kFrameGuess > area.w || h + kFrameGuess > area.h) {
    // Its frame comes from the window manager a moment after it opens; waited for only here.
    for (int i = 0; i < 25; ++i) {
      if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) == 0 &&
          top + left + bottom + right > 0)
        break;
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }
  const int freeW = area.w - left - right, freeH = area.h - top - bottom;
  if (w <= 0 || h <= 0 || freeW <= 0 || freeH <= 0 || (w <= freeW && h <= freeH)) return;
  const double k = std::min(static_cast<double>(freeW) / w, static_cast<double>(freeH) / h);
  const int fw = std::max(1, static_cast<int>(w * k)), fh = std::max(1, static_cast<int>(h * k));
  SDL_SetWindowSize(_window, fw, fh);
  SDL_SetWindowPosition(_window, area.x + left + (freeW - fw) / 2, area.y + top + (freeH - fh) / 2);
  log::info("window {}x{} does not fit the screen's free area {}x{}: made {}x{}", w, h, freeW, freeH, fw, fh);
}

// Sets up the renderer path: an accelerated renderer with vsync first, a software one if that
// fails, then the texture that carries each frame.
bool SdlRuntime::openGlRenderer(int& width, int& height) {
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
  // Vsync was only requested, and the software fallback does not ask for it, so the flag comes
  // from the renderer that was actually made. The pacer is told this value.
  if (SDL_GetRendererInfo(_sdlRenderer, &info) == 0) _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // The stage has the window's pixel size (and follows it when the window is resized).
  int w = 0, h = 0;
  // The size in pixels is preferred, then the window's size; if neither is usable, the requested
  // width and height stay.
  if (SDL_GetRendererOutputSize(_sdlRenderer, &w, &h) != 0 || w <= 0 || h <= 0)
    SDL_GetWindowSize(_window, &w, &h);
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
  // The texture has the same size as the cairo image made later from width and height, so an
  // upload of the full image fills it exactly.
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

// Works on a partly opened window and may be called twice, since pointers are tested first and
// cleared after. The texture goes before its renderer and the renderer before its window. The
// window surface is only forgotten, because SDL frees it with the window.
void SdlRuntime::closeWindow() {
  if (_frameImage) SDL_FreeSurface(_frameImage);
  _frameImage = nullptr;
  _windowSurface = nullptr;
  if (_texture) SDL_DestroyTexture(_texture);
  if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
  if (_window) SDL_DestroyWindow(_window);
  _texture = nullptr;
  _sdlRenderer = nullptr;
  _window = nullptr;
}

void SdlRuntime::start(const StartFn& onStart) {
  if (!_opening) drainOpeningEvents();
  // A window manager that fitted the window as it opened: the first screen is laid out for that size.
  if (_window && _sizeChanged) followWindowSize();
  if (onStart) onStart(*_stage);
  log::debug("first screen built {:.1f} ms after the runtime started", _clock->millis() - _startMs);
  // The app starts in front.
  setFront(true, "start");
}

int SdlRuntime::run(const StartFn& onStart) {
  start(onStart);
  // The first frame is drawn while the window opens; it waits for the window only to be shown.
  if (_opening) frame();
  // The window could not be opened: the launcher says so (see hasWindow).
  if (!_window && !windowlessAsked(_options)) _quit = true;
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

// Returns when a frame is due or the app should quit. Every pass handles events and works out the
// wait afresh, so an event that interrupts a sleep can shorten what is left of it.
void SdlRuntime::waitForNextFrame() {
  for (;;) {
    pumpEvents();
    if (_quit) return;
    const double now = _clock->millis();
    double wait = _pacer.waitMs(now);
    // Idleness can only lengthen the pacer's wait. Once an event has arrived this extension falls
    // away and the next frame comes at the ordinary rate.
    if (_idle && !_eventSinceFrame) wait = std::max(wait, idleWaitMs(now));
    if (wait < 1) return;  // within a millisecond of the frame time
    // The cap keeps a huge wait within int before the cast; the loop simply waits again if time
    // remains. The cast drops fractions: 16.7 ms sleeps 16, and the remaining 0.7 counts as due.
    const int ms = static_cast<int>(std::min(wait, 1e6));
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

// Gives how long an idle loop may sleep: until the next listener, the regular idle wake-up or the
// time limit, whichever is first. With a period of 33, a last frame at 5000 and a listener due at
// 5400, the target is 5367, so at 5010 the wait is 357. A target already past gives 0, leaving the
// pacer's wait in force.
double SdlRuntime::idleWaitMs(double nowMs) const {
  // Woken a frame before a listener's due time, its work then runs with ordinary frame steps.
  double until = std::min(_platform.ticker().nextDueMs() - _pacer.period(), _lastFrameMs + kIdleWakeMs);
  if (_options.quitAfterMs >= 0)
    until = std::min(until, _startMs + static_cast<double>(_options.quitAfterMs));
  return until > nowMs ? until - nowMs : 0;
}

void SdlRuntime::pumpEvents() {
  awaitWindow();
  settle();
  if (!_sdlEvents) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
}

void SdlRuntime::frame() {
  const double now = _clock->millis();
  // After a sleep in which nothing played, timelines started now count from one frame ago.
  if (_idle && _framesRun > 0 && now - _lastFrameMs > 2 * _pacer.period())
    _stage->resumeFrameTime(now - _pacer.period());
  _eventSinceFrame = false;
  _stage->runFrame(_platform);
  ++_framesRun;
  _lastFrameMs = now;
  _pacer.frameRun(now);
  bool changed = false;
  if (_opening || _window) {
    changed = present();
    settle();
  } else if (_framesRun == 1) {
    log::info("first frame run without a window");
  }
  // A run of a set number of frames runs them back to back.
  const double due = _platform.ticker().nextDueMs();
  const bool wasIdle = _idle;
  _idle = !changed && _options.frames <= 0 && !_stage->timelinesPlaying() &&
          due > _clock->millis() + 2 * _pacer.period();
  if (_idle && !wasIdle) trimHeap();
}

void SdlRuntime::trimHeap() {
#ifdef __GLIBC__
  // The heap keeps what a screen's building and first drawing freed (several MB after the start);
  // it goes back to the system while nothing moves, and the next screen takes fresh pages.
  const double t0 = _clock->millis();
  malloc_trim(0);
  if (!_trimmedOnce) log::debug("heap trimmed in {:.1f} ms", _clock->millis() - t0);
  _trimmedOnce = true;
#endif
}

bool SdlRuntime::present() {
  // Nothing to show while the window is away; the image is brought up to date on return.
  if (!_opening && (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) return false;
  if (_sizeChanged) followWindowSize();
  bool drawn = _renderer->renderStage(*_stage);
  if (const cairo_status_t status = cairo_surface_status(_renderer->surface());
      status != CAIRO_STATUS_SUCCESS) {
    // An image that failed once draws nothing more: the window would show the same picture while the
    // game goes on. A new one is made and drawn whole.
    log::error("the frame image failed ({}); it is made anew", cairo_status_to_string(status));
    makeImage(_renderer->width(), _renderer->height());
    drawn = _renderer->renderStage(*_stage, true);
  }
  if (_opening) {
    awaitWindow();
    if (!_window) return false;
    // Laid out anew for the size the window came out at, and drawn at once.
    if (_sizeChanged) {
      followWindowSize();
      drawn = _renderer->renderStage(*_stage);
    }
  }
  if (!drawn && !_exposed) return false;
  const bool shown =
      _presenter == Presenter::Surface ? presentToSurface(drawn) : presentThroughRenderer(drawn);
  if (!shown) return drawn;
  _exposed = false;
  ++_presented;
  _pacer.presented(_clock->millis());
  if (_presented == 1) {
    log::info(
        "first frame presented {:.1f} ms after the runtime started ({:.0f} ms after the process started, "
        "monotonic clock {:.3f} s)",
        _clock->millis() - _startMs, millisSinceProcessStart(),
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
  }
  return true;
}

void SdlRuntime::windowPixelSize(int& w, int& h) const {
  w = h = 0;
  if (_sdlRenderer) SDL_GetRendererOutputSize(_sdlRenderer, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSizeInPixels(_window, &w, &h);
}

void SdlRuntime::followWindowSize() {
  _sizeChanged = false;
  int w = 0, h = 0;
  windowPixelSize(w, h);
  if (w <= 0 || h <= 0 || (w == _renderer->width() && h == _renderer->height())) return;
  // The image is made anew at the window's size, and the stage takes it: the app lays its screen out
  // for it. Everything is drawn and presented again.
  makeImage(w, h);
  log::info("window {}x{}", w, h);
  _stage->setSize(w, h);
}

void SdlRuntime::makeImage(int w, int h) {
  if (_frameImage) SDL_FreeSurface(_frameImage);
  _frameImage = nullptr;
  _renderer = std::make_unique<render::Renderer>(w, h);
  if (_texture) {
    SDL_DestroyTexture(_texture);
    _texture = SDL_CreateTexture(_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!_texture) log::error("cannot create the frame texture: {}", SDL_GetError());
  }
  _exposed = true;
}

bool SdlRuntime::presentToSurface(bool drawn) {
  bool whole = _exposed || !drawn;
  // The window's surface goes with any size change, and a window manager may give the window a new
  // one when it moves or fits it; SDL hands out the present one (cheaply when unchanged).
  SDL_Surface* current = SDL_GetWindowSurface(_window);
  if (!current) {
    log::error("cannot get the window surface: {}", SDL_GetError());
    _windowSurface = nullptr;
    return false;
  }
  if (current != _windowSurface) {
    _windowSurface = current;
    whole = true;
  }
  cairo_surface_t* s = _renderer->surface();
  cairo_surface_flush(s);
  if (!_frameImage) {
    // The cairo image seen as an SDL surface (no copy); its pixels stay put for the renderer's life.
    _frameImage = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(s), _renderer->width(), _renderer->height(), 32,
        cairo_image_surface_get_stride(s), SDL_PIXELFORMAT_ARGB8888);
    if (!_frameImage) {
      log::error("cannot wrap the frame image: {}", SDL_GetError());
      return false;
    }
    SDL_SetSurfaceBlendMode(_frameImage, SDL_BLENDMODE_NONE);
  }
  _presentedRects.clear();
  if (_windowSurface->w != _frameImage->w || _windowSurface->h != _frameImage->h) {
    // The window changed size since this frame was laid out: the image goes in as it is, never
    // stretched, and the next frame is made at the new size.
    _sizeChanged = true;
    SDL_FillRect(_windowSurface, nullptr, 0);
    SDL_Rect to{0, 0, _frameImage->w, _frameImage->h};
    if (SDL_BlitSurface(_frameImage, nullptr, _windowSurface, &to) != 0) {
      log::error("cannot copy the frame into the window: {}", SDL_GetError());
      return false;
    }
    _presentedRects.push_back(SDL_Rect{0, 0, _windowSurface->w, _windowSurface->h});
  } else {
    SDL_Rect r{0, 0, _frameImage->w, _frameImage->h};
    if (!whole) {
      const display::Rect& d = _renderer->lastDamage();
      const int x0 = std::max(0, static_cast<int>(std::floor(d.x)));
      const int y0 = std::max(0, static_cast<int>(std::floor(d.y)));
      const int x1 = std::min(r.w, static_cast<int>(std::ceil(d.x + d.width)));
      const int y1 = std::min(r.h, static_cast<int>(std::ceil(d.y + d.height)));
      if (x1 <= x0 || y1 <= y0) return false;
      r = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    SDL_Rect to = r;  // the blit may change its target rectangle
    if (SDL_BlitSurface(_frameImage, &r, _windowSurface, &to) != 0) {
      log::error("cannot copy the frame into the window: {}", SDL_GetError());
      return false;
    }
    _presentedRects.push_back(r);
  }
  if (SDL_UpdateWindowSurfaceRects(_window, _presentedRects.data(),
                                   static_cast<int>(_presentedRects.size())) != 0) {
    log::error("cannot update the window: {}", SDL_GetError());
    // The surface may have gone with a size change; the next present sends the whole image again.
    _exposed = true;
    return false;
  }
  return true;
}

// Shows the frame through the texture, which keeps its last image: when nothing was drawn the
// upload is skipped and the same picture is shown again.
bool SdlRuntime::presentThroughRenderer(bool drawn) {
  if (drawn) {
    cairo_surface_t* s = _renderer->surface();
    cairo_surface_flush(s);
    if (SDL_UpdateTexture(_texture, nullptr, cairo_image_surface_get_data(s),
                          cairo_image_surface_get_stride(s)) != 0) {
      log::error("cannot update the frame texture: {}", SDL_GetError());
      return false;
    }
  }
  // The back buffer's content cannot be relied on after a present, so the full frame is redrawn
  // every time, even for a small change.
  SDL_RenderClear(_sdlRenderer);
  SDL_RenderCopy(_sdlRenderer, _texture, nullptr, nullptr);
  SDL_RenderPresent(_sdlRenderer);
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  _presentedRects.assign(1, SDL_Rect{0, 0, w, h});
  return true;
}

// Passes on real changes only: a second event reporting the same state stops at the first line, so
// the stage gets one call per change. The device is told before the stage, so a keep-awake request
// made while the app activates already finds it in front.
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

// Maps window coordinates to the stage, whose size stays fixed while the window may be resized and
// the image stretched. In a window 810 wide with a stage of 405, x 600 becomes 300. Without a
// window, or with an empty one, coordinates pass through unchanged.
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
      // Moves are not logged, as they come in far greater numbers than presses and releases.
      _stage->pointerMove(id, x, y, touch);
      break;
    default:
      log::debug("pointer up {} {} at {:.0f},{:.0f}", touch ? "touch" : "mouse", id, x, y);
      _stage->pointerUp(id, x, y, touch);
      break;
  }
}

void SdlRuntime::handleEvent(const SDL_Event& e) {
  _eventSinceFrame = true;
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
      log::debug("window event {} ({}, {})", static_cast<int>(e.window.event), e.window.data1,
                 e.window.data2);
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          _sizeChanged = true;
          _exposed = true;
          break;
        // The window manager showed, uncovered or moved the window (perhaps to another output):
        // what it shows may be gone, so the whole image is sent again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          _exposed = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          _quit = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEWHEEL: {
      // Positive is away from the user: the content moves down, as a finger pushing it would.
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      if (dy == 0) break;
      int mx = 0, my = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      mx = e.wheel.mouseX;
      my = e.wheel.mouseY;
#else
      SDL_GetMouseState(&mx, &my);
#endif
      double x = 0, y = 0;
      windowToStage(mx, my, x, y);
      _stage->wheel(x, y, static_cast<double>(dy) * kWheelStepInches * _device->dpi());
      break;
    }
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

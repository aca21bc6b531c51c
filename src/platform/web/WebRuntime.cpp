#include "platform/web/WebRuntime.hpp"

#include <cairo.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

namespace platform::web {
namespace {

constexpr const char* kCanvas = "#canvas";
WebRuntime* g_current = nullptr;

// The page's measurements, read by bench/web_load.mjs: each step's time and the first frame's.
EM_JS(void, noteStep, (double ms), {
  var steps = Module['stepTimes'] || (Module['stepTimes'] = []);
  if (steps.length >= 4000) steps.splice(0, 2000);
  steps.push(ms);
});
EM_JS(void, noteFirstFrame, (), { Module['firstFrameMs'] = performance.now(); });

// The page's `seed` parameter, for tests that compare the page with the native app; 0 when none.
EM_JS(double, seedParameter, (), {
  var n = Number(new URLSearchParams(location.search).get('seed'));
  return Number.isInteger(n) && n > 0 && n < 1e15 ? n : 0;
});

void stepCurrent() {
  if (g_current) g_current->step();
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  // The animation frames stop while the page is hidden: the app hears of it now, not on return.
  if (g_current) {
    log::debug("page {}", e->hidden ? "hidden" : "visible");
    g_current->step();
  }
  return EM_FALSE;
}

// The viewport changed (a resize, the device turned): the canvas's box is measured again.
bool g_viewportChanged = false;
EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
  g_viewportChanged = true;
  return EM_FALSE;
}

}  // namespace

CanvasSize canvasPixelSize() {
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return {};
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  return CanvasSize{static_cast<int>(std::lround(cssW * ratio)), static_cast<int>(std::lround(cssH * ratio))};
}

WebRuntime::WebRuntime(sdl::RunOptions options) {
  _size = canvasPixelSize();
  if (_size.width > 0 && _size.height > 0) {
    options.width = _size.width;
    options.height = _size.height;
  }
  _sdl = std::make_unique<sdl::SdlRuntime>(options);
  if (const double seed = seedParameter(); seed > 0)
    _sdl->platform().random().reseed(static_cast<std::uint64_t>(seed));
  _stagePtr = std::static_pointer_cast<display::Stage>(_sdl->stage().shared_from_this());
  g_current = this;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
}

WebRuntime::~WebRuntime() {
  if (g_current == this) g_current = nullptr;
}

WebRuntime* WebRuntime::current() {
  return g_current;
}

void WebRuntime::run(const sdl::StartFn& onStart) {
  _sdl->start(onStart);
  // Frames follow the display's refresh (requestAnimationFrame); the app's frame rate is the
  // rate its timelines advance at, as in the window.
  emscripten_set_main_loop(stepCurrent, 0, EM_FALSE);
}

void WebRuntime::step() {
  const double startMs = emscripten_get_now();
  followCanvasSize();
  _sdl->pumpEvents();
  _sdl->frame();
  noteStep(emscripten_get_now() - startMs);
  if (!_firstFrameNoted && _sdl->presentedFrames() > 0) {
    _firstFrameNoted = true;
    noteFirstFrame();
  }
}

void WebRuntime::followCanvasSize() {
  // The canvas's box follows the viewport (a resize, the device turned): the window follows it.
  if (!g_viewportChanged) return;
  g_viewportChanged = false;
  const CanvasSize now = canvasPixelSize();
  if (now.width <= 0 || now.height <= 0 || (now.width == _size.width && now.height == _size.height)) return;
  log::info("canvas {}x{} -> {}x{} pixels", _size.width, _size.height, now.width, now.height);
  _size = now;
  if (SDL_Window* w = _sdl->window()) SDL_SetWindowSize(w, now.width, now.height);
}

void WebRuntime::resize(int width, int height) {
  if (SDL_Window* w = _sdl->window()) SDL_SetWindowSize(w, width, height);
}

std::string WebRuntime::drive(const std::string& command) {
  if (!_driver) _driver = std::make_unique<automation::Driver>(*this, automation::DriverHooks{});
  return _driver->handle(command).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WebRuntime::setDriverHooks(automation::DriverHooks hooks) {
  _driver = std::make_unique<automation::Driver>(*this, std::move(hooks));
}

std::unique_ptr<render::Renderer> WebRuntime::renderAfresh() {
  display::Stage& s = stage();
  auto r =
      std::make_unique<render::Renderer>(static_cast<int>(s.stageWidth()), static_cast<int>(s.stageHeight()));
  r->renderStage(s, true);
  return r;
}

bool WebRuntime::screenshot(const std::string& path) {
  return renderAfresh()->writePng(path);
}

void WebRuntime::repaint() {
  SDL_Window* window = _sdl->window();
  SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!target) return;
  const auto r = renderAfresh();
  cairo_surface_t* s = r->surface();
  cairo_surface_flush(s);
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(s), r->width(), r->height(), 32,
                                         cairo_image_surface_get_stride(s), SDL_PIXELFORMAT_ARGB8888);
  if (!image) return;
  SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(image, nullptr, target, nullptr);
  SDL_FreeSurface(image);
  SDL_UpdateWindowSurface(window);
}

}  // namespace platform::web

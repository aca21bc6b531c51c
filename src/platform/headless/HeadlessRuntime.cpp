/*
 * Runs a display stage on a manual clock, with an offscreen image in place of a window. A frame
 * moves the clock, runs the stage and, if asked for, draws it; longer spans are repeated frames.
 * The renderer is made on first use at the stage's size and dropped on a resize.
 */
#include "platform/headless/HeadlessRuntime.hpp"

#include <cmath>

namespace platform::headless {

HeadlessRuntime::HeadlessRuntime(const HeadlessOptions& o)
    : _clock(std::make_shared<ManualClock>(o.epochMillis)),
      _stage(std::make_shared<display::Stage>(o.width, o.height)),
      _render(o.render) {
  _platform.setClock(_clock);
  _platform.random().reseed(o.seed);
  _platform.device().setDpi(o.dpi);
  _platform.device().setFrameRate(o.frameRate);
  _platform.setDataDir(o.dataDir);
  _platform.setStage(_stage.get());
  _scope = std::make_unique<ScopedPlatform>(_platform);
}

// The members outlive this body, so objects leaving the stage still find the platform in place.
HeadlessRuntime::~HeadlessRuntime() {
  _stage->removeAllChildren();
  _platform.setStage(nullptr);
}

render::Renderer& HeadlessRuntime::renderer() {
  if (!_renderer) {
    _renderer = std::make_unique<render::Renderer>(static_cast<int>(_stage->stageWidth()),
                                                   static_cast<int>(_stage->stageHeight()));
  }
  return *_renderer;
}

void HeadlessRuntime::frame() {
  // A rate of zero or less counts as 30, about 33.3 ms a frame.
  const double fps = _platform.device().frameRate() > 0 ? _platform.device().frameRate() : 30;
  _clock->advance(1000.0 / fps);
  _stage->runFrame(_platform);
  if (_render) renderer().renderStage(*_stage);
}

void HeadlessRuntime::advance(double seconds) {
  // Written this way round, the test turns away NaN as well.
  if (!(seconds > 0)) return;
  const double endMs = _clock->millis() + seconds * 1000.0;
  // Frames stop at the first one that reaches the end time (a frame's worth of float slack allowed).
  while (_clock->millis() + 1e-6 < endMs) frame();
}

bool HeadlessRuntime::screenshot(const std::string& path) {
  renderer().renderStage(*_stage, true);
  return renderer().writePng(path);
}

void HeadlessRuntime::resize(int width, int height) {
  _renderer.reset();  // made again at the new size when next needed
  _stage->setSize(width, height);
}

}  // namespace platform::headless

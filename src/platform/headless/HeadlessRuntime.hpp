#pragma once
// The app's runtime without a window: a platform context with a manual clock,
// a stage of a chosen size and an offscreen renderer. Tests, tools and the
// automation driver run frames on it and take screenshots.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/render/Renderer.hpp"

namespace platform::headless {

struct HeadlessOptions {
  int width = 640;
  int height = 1136;
  double dpi = 160;
  double frameRate = 30;
  std::uint64_t seed = 1;
  std::int64_t epochMillis = 1767225600000LL;  // 2026-01-01 00:00 UTC
  std::string dataDir = ".";
  bool render = false;  // draw every frame (for benchmarks of the whole loop)
};

class HeadlessRuntime {
 public:
  explicit HeadlessRuntime(const HeadlessOptions& options = {});
  ~HeadlessRuntime();
  HeadlessRuntime(const HeadlessRuntime&) = delete;
  HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

  Platform& platform() { return _platform; }
  display::Stage& stage() { return *_stage; }
  const std::shared_ptr<display::Stage>& stagePtr() const { return _stage; }
  ManualClock& clock() { return *_clock; }
  render::Renderer& renderer();

  // Runs one frame: the clock moves by one frame time, timelines advance, the tick runs.
  void frame();
  // Runs frames at the present frame rate covering `seconds`.
  void advance(double seconds);
  bool screenshot(const std::string& path);
  // As a window taking a new size: the stage and the image follow it.
  void resize(int width, int height);

 private:
  Platform _platform;
  std::shared_ptr<ManualClock> _clock;
  std::shared_ptr<display::Stage> _stage;
  std::unique_ptr<render::Renderer> _renderer;
  std::unique_ptr<ScopedPlatform> _scope;
  bool _render;
};

}  // namespace platform::headless

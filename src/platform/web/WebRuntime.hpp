#pragma once
// The app's runtime in a browser page. SDL's emscripten backend brings the
// canvas's touch, mouse, keyboard and visibility events, translated as in the
// window (platform/sdl); the loop is the browser's: one step per animation
// frame, never a blocking wait, no threads. The canvas is sized to its box on
// the page times the device's pixel ratio, so one stage pixel is one screen pixel.
#include <memory>
#include <string>

#include "platform/automation/Driver.hpp"
#include "platform/sdl/SdlRuntime.hpp"

namespace platform::web {

// The canvas's size in pixels: its box on the page times the device pixel ratio.
struct CanvasSize {
  int width = 0;
  int height = 0;
};
CanvasSize canvasPixelSize();

class WebRuntime final : public automation::Target {
 public:
  explicit WebRuntime(sdl::RunOptions options);
  ~WebRuntime() override;

  // Starts the app and hands the loop to the browser; returns at once, the page runs on.
  void run(const sdl::StartFn& onStart);
  // One step of the browser's loop: events, a size check, a frame.
  void step();

  // One driver command (docs/automation.md), answered as JSON text.
  std::string drive(const std::string& command);
  void setDriverHooks(automation::DriverHooks hooks);

  Platform& platform() override { return _sdl->platform(); }
  const std::shared_ptr<display::Stage>& stagePtr() const override { return _stagePtr; }
  void frame() override { _sdl->frame(); }
  // The page's clock runs by itself: time passes between commands, not inside one.
  void advance(double) override {}
  double millis() override { return platform().clock().millis(); }
  // A picture drawn from scratch, with no raster kept from earlier frames.
  bool screenshot(const std::string& path) override;
  // The canvas keeps its box on the page; the app's window takes the new size as on a resize.
  void resize(int width, int height) override;
  // Draws the whole canvas from scratch: what a screenshot shows. Frames drawn since a screen came
  // in may show rasters made at the positions an animation passed through (within a pixel).
  void repaint();

  // The page's runtime while one is running, else null.
  static WebRuntime* current();

 private:
  void followCanvasSize();
  std::unique_ptr<render::Renderer> renderAfresh();

  std::unique_ptr<sdl::SdlRuntime> _sdl;
  std::shared_ptr<display::Stage> _stagePtr;
  std::unique_ptr<automation::Driver> _driver;
  CanvasSize _size;
  bool _firstFrameNoted = false;
};

}  // namespace platform::web

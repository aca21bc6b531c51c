#pragma once
// The app's runtime in a window: SDL video, input and lifecycle events feed the
// stage; frames are timed to the device's frame rate and the cairo image is
// presented when it changed: by default only its changed area, copied into the
// window's surface; with Presenter::Gl through a texture of SDL's GL renderer.
// Without a display it runs the same frames without a window.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Platform.hpp"
#include "platform/display/Stage.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/sdl/Input.hpp"
#include "platform/sdl/Options.hpp"
#include "platform/sdl/SdlDevice.hpp"

namespace platform::sdl {

// Builds the app's display tree on the stage once the runtime is ready.
using StartFn = std::function<void(display::Stage&)>;

class SdlRuntime {
 public:
  explicit SdlRuntime(const RunOptions& options);
  ~SdlRuntime();
  SdlRuntime(const SdlRuntime&) = delete;
  SdlRuntime& operator=(const SdlRuntime&) = delete;

  // Starts the app and runs frames until it is closed or a frame or time limit is reached.
  int run(const StartFn& onStart);

  // The steps of run, for tests: start calls onStart and activates the app;
  // pumpEvents handles the queued SDL events; frame runs and presents one frame.
  void start(const StartFn& onStart);
  void pumpEvents();
  void handleEvent(const SDL_Event& e);
  void frame();

  // With RunOptions::windowOnThread, known once the first frame is drawn (run) or pumpEvents ran.
  bool hasWindow() const { return _window != nullptr; }
  // Whether a run without a window was asked for (a video driver named in SDL_VIDEODRIVER, or a run
  // of a set length): then it runs windowless; otherwise no display means nothing to play on.
  static bool windowlessAsked(const RunOptions& o);
  SDL_Window* window() const { return _window; }
  Platform& platform() { return _platform; }
  display::Stage& stage() { return *_stage; }
  SdlDevice& device() { return *_device; }
  bool front() const { return _activity.front(); }
  bool quitRequested() const { return _quit; }
  void requestQuit() { _quit = true; }
  std::uint64_t presentedFrames() const { return _presented; }
  std::uint64_t framesRun() const { return _framesRun; }
  // Whether the loop sleeps on input after the last frame (nothing changed, nothing plays or is due).
  bool idle() const { return _idle; }
  // How frames are presented (Surface unless the GL path was asked for and opened).
  Presenter presenter() const { return _presenter; }
  // The window areas the last present updated (the whole window on the GL path).
  const std::vector<SDL_Rect>& lastPresentedRects() const { return _presentedRects; }

 private:
  // SDL's video and events, and the window in `width` x `height` (changed to the size it came out at).
  void openDisplay(int& width, int& height);
  // Waits for the window opening on its thread, then sets up what needs it.
  void awaitWindow();
  void joinOpener();
  void settle();
  void videoReady();
  void drainOpeningEvents();
  bool openWindow(const RunOptions& o, int& width, int& height);
  bool openGlRenderer(int& width, int& height);
  void fitWindowToScreen();
  bool presentToSurface(bool drawn);
  // The window's size in pixels, and the stage and image made to follow it.
  void windowPixelSize(int& w, int& h) const;
  void followWindowSize();
  // A new frame image (and texture) of that size, presented whole next.
  void makeImage(int w, int h);
  bool presentThroughRenderer(bool drawn);
  void closeWindow();
  void setFront(bool front, const char* why);
  void pointer(int kind, std::int32_t id, double x, double y, bool touch);
  bool present();
  void waitForNextFrame();
  double idleWaitMs(double nowMs) const;
  // Gives the heap's free memory back to the system (each time the loop comes to rest).
  void trimHeap();
  void windowToStage(double wx, double wy, double& sx, double& sy) const;

  RunOptions _options;
  bool _sdlVideo = false;
  bool _sdlEvents = false;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _sdlRenderer = nullptr;
  SDL_Texture* _texture = nullptr;
  Presenter _presenter = Presenter::Surface;
  SDL_Surface* _windowSurface = nullptr;  // owned by the window; the one the last present used
  SDL_Surface* _frameImage = nullptr;     // the renderer's image seen as an SDL surface
  bool _sizeChanged = false;              // the window reported a new size; the stage follows it
  std::vector<SDL_Rect> _presentedRects;
  bool _vsync = false;
  // RunOptions::windowOnThread: the thread opening the window, and the size it came out at.
  std::thread _opener;
  bool _opening = false;
  bool _settling = false;  // the window is there; its video set-up and events wait for the first frame
  int _openedWidth = 0, _openedHeight = 0;
  Platform _platform;
  std::shared_ptr<SystemClock> _clock;
  std::shared_ptr<SdlDevice> _device;
  std::shared_ptr<display::Stage> _stage;
  std::unique_ptr<render::Renderer> _renderer;
  std::unique_ptr<ScopedPlatform> _scope;
  TouchIds _touches;
  Activity _activity;
  FramePacer _pacer;
  bool _quit = false;
  bool _exposed = false;  // the window lost its content and needs the last image again
  std::uint64_t _presented = 0;
  std::uint64_t _framesRun = 0;
  double _startMs = 0;
  double _lastFrameMs = 0;
  // The last frame changed nothing, nothing plays and no listener wants a frame soon.
  bool _idle = false;
  bool _eventSinceFrame = false;
  [[maybe_unused]] bool _trimmedOnce = false;  // read where glibc trims the heap only
};

// Waits for a window opening on its thread (RunOptions::windowOnThread): SDL's other users (the
// sound) call it before they touch SDL.
void awaitVideo();

// While idle the loop still runs a frame this often (in case time-based work was missed).
constexpr double kIdleWakeMs = 1000;
// One notch of a mouse wheel scrolls this far (touchpads send fractions of a notch).
constexpr double kWheelStepInches = 0.35;

// Milliseconds since the process was started (from the kernel's start time, 10 ms
// resolution), or a negative number where that is not known.
double millisSinceProcessStart();

}  // namespace platform::sdl

#pragma once
// The automation driver: plays a headless app through its real input layer
// from JSON commands, one per line, answering one JSON line each.
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/headless/HeadlessRuntime.hpp"

namespace platform::automation {

// Answers that only the app can give; each may be left empty.
struct DriverHooks {
  std::function<nlohmann::json()> screen;   // {"type": "...", "alert": bool}
  std::function<nlohmann::json()> events;   // analytics events so far
  std::function<nlohmann::json()> sounds;   // sounds started since the last read
  std::function<nlohmann::json()> playing;  // sounds playing now, whenever they started
};

// What the driver plays on: the headless runtime with its manual clock, or the
// page's runtime in the browser, whose frames run on the browser's own clock.
class Target {
 public:
  virtual ~Target() = default;
  virtual Platform& platform() = 0;
  virtual const std::shared_ptr<display::Stage>& stagePtr() const = 0;
  // Runs one frame.
  virtual void frame() = 0;
  // Lets `seconds` of app time pass (the browser's clock runs by itself: nothing to do there).
  virtual void advance(double seconds) = 0;
  virtual double millis() = 0;
  virtual bool screenshot(const std::string& path) = 0;
  // Gives the app a new window size in pixels, as a desktop window's resize does.
  virtual void resize(int width, int height) = 0;
  display::Stage& stage() { return *stagePtr(); }
};

class Driver {
 public:
  Driver(headless::HeadlessRuntime& runtime, DriverHooks hooks);
  Driver(Target& target, DriverHooks hooks);

  // Handles one command line; returns the answer (always with "ok").
  nlohmann::json handle(const std::string& line);
  // Reads commands until end of input or "quit".
  void run(std::istream& in, std::ostream& out);
  bool quitRequested() const { return _quit; }

  // The display tree as JSON, from any object down.
  static nlohmann::json describe(const display::DisplayObject& obj);
  // The first visible object (depth-first from the stage) whose chain of names ends with `path`.
  display::DisplayObjectPtr find(const std::string& path) const;

 private:
  nlohmann::json tap(const nlohmann::json& cmd);
  nlohmann::json drag(const nlohmann::json& cmd);
  static bool touchInput(const nlohmann::json& cmd);

  std::unique_ptr<Target> _own;  // the adapter over a headless runtime
  Target& _rt;
  DriverHooks _hooks;
  bool _quit = false;
  int _nextTouchId = 1;
};

}  // namespace platform::automation

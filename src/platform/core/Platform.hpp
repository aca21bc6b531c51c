#pragma once
// The one context of a running app: the services the app's code reaches (clocks,
// random numbers, the frame tick, the stage, device services, the data
// directory) and the state every layer keeps for the run (the store, sounds,
// analytics, web services, the deferred-destruction queue, ...), each in a typed
// slot made on first use (state<T>()). The app's accessors read it through
// Platform::current(); the runtime owns one, and tests build their own (or a
// fresh runtime) and install it with ScopedPlatform, so nothing carries over.
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Ticker.hpp"
#include "platform/random/Random.hpp"
#include "platform/time/Clock.hpp"

namespace platform {

namespace display {
class Stage;
}

// Device services that a window backend provides; the headless defaults do nothing.
class Device {
 public:
  virtual ~Device() = default;
  virtual void setKeepAwake(bool) {}
  virtual void openUrl(const std::string&) {}
  virtual void setFrameRate(double fps) { _fps = fps; }
  virtual double frameRate() const { return _fps; }
  virtual double dpi() const { return _dpi; }
  virtual void setDpi(double dpi) { _dpi = dpi > 0 ? dpi : 160; }
  // Shows or hides the on-screen keyboard for a focused input field.
  virtual void requestSoftKeyboard(bool) {}

 private:
  double _fps = 30;
  double _dpi = 160;
};

class Platform {
 public:
  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  static Platform& current();
  static void setCurrent(Platform* platform);

  Clock& clock() { return *_clock; }
  void setClock(std::shared_ptr<Clock> clock) { _clock = std::move(clock); }
  // Set when the clock is a ManualClock (headless runs and tests), else null.
  ManualClock* manualClock() { return dynamic_cast<ManualClock*>(_clock.get()); }

  Random& random() { return _random; }
  Ticker& ticker() { return _ticker; }
  const Ticker& ticker() const { return _ticker; }

  Device& device() { return *_device; }
  void setDevice(std::shared_ptr<Device> device) { _device = std::move(device); }

  display::Stage* stage() { return _stage; }
  void setStage(display::Stage* stage) { _stage = stage; }

  const std::string& dataDir() const { return _dataDir; }
  void setDataDir(std::string dir) { _dataDir = std::move(dir); }

  // Where files made for the user to keep (a child's exported history) are written: the user's
  // documents folder on a desktop; empty, the data folder (headless runs and tests).
  const std::string& documentsDir() const { return _documentsDir.empty() ? _dataDir : _documentsDir; }
  void setDocumentsDir(std::string dir) { _documentsDir = std::move(dir); }

  // The app's name (window title, per-user folder, web requests); the app sets it.
  const std::string& appName() const { return _appName; }
  void setAppName(std::string name) { _appName = std::move(name); }

  // Where assets/ lives (artwork, sounds, fonts, word lists).
  const std::string& assetDir() const { return _assetDir; }
  void setAssetDir(std::string dir) { _assetDir = std::move(dir); }

  // The state of type T this context keeps, made (default-constructed) on first use.
  // The states are destroyed with the context, last made first, while it is current.
  template <class T>
  T& state() {
    for (auto& [type, p] : _states)
      if (type == std::type_index(typeid(T))) return *static_cast<T*>(p.get());
    auto p = std::make_shared<T>();
    T& ref = *p;
    _states.emplace_back(std::type_index(typeid(T)), std::move(p));
    return ref;
  }
  // Drops every state (last made first).
  void clearStates();

 private:
  std::shared_ptr<Clock> _clock;
  Random _random;
  Ticker _ticker;
  std::shared_ptr<Device> _device;
  display::Stage* _stage = nullptr;
  std::string _dataDir;
  std::string _documentsDir;
  std::string _assetDir;
  std::string _appName = "app";
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _states;
};

// Installs a platform as current for a scope and restores the previous one after.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& p) : _previous(&Platform::current()) { Platform::setCurrent(&p); }
  ~ScopedPlatform() { Platform::setCurrent(_previous); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* _previous;
};

}  // namespace platform

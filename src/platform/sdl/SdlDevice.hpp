#pragma once
// Device services over SDL: keep-awake, the browser, the frame rate, the
// screen's dots per inch and the on-screen keyboard. Without a video
// subsystem (the windowless fallback) the calls that need one are skipped.
#include <functional>
#include <string>

#include "platform/core/Platform.hpp"

namespace platform::sdl {

class SdlDevice final : public Device {
 public:
  explicit SdlDevice(bool video) : _video(video) {}
  // Video came up (or failed) after the device was made: what was asked meanwhile is applied now.
  void setVideo(bool video);

  // Keep-awake holds only while the app is in front; the runtime reports that with setFront.
  void setKeepAwake(bool on) override;
  bool keepAwake() const { return _keepAwake; }
  void setFront(bool front);
  // True while the screen saver is held off.
  bool screenSaverHeld() const { return _held; }

  // Opens a web or mail address in the browser; other kinds of address are refused.
  void openUrl(const std::string& url) override;
  // Rates from 1 to 240 frames per second are taken; others are refused with a log line.
  void setFrameRate(double fps) override;
  void requestSoftKeyboard(bool show) override;
  bool softKeyboardRequested() const { return _keyboard; }

  // Called with the new rate when the frame rate changes (the runtime re-times its frames).
  std::function<void(double)> onFrameRate;
  // The address opener; SDL_OpenURL unless a test replaces it. Returns false on failure.
  std::function<bool(const std::string&)> openUrlFn;

  // The display's dots per inch, or 160 when SDL reports none.
  static double displayDpi(int displayIndex);

 private:
  void apply();
  void applyTextInput();

  bool _video;
  bool _keepAwake = false;
  bool _front = false;
  bool _held = false;
  bool _keyboard = false;
};

// True for the addresses the browser may be asked to open (http, https, mailto).
bool isOpenableUrl(const std::string& url);

}  // namespace platform::sdl

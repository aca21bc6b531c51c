/*
 * Records what the app asks of the device and passes it to SDL once video is up. Keep-awake and
 * front state meet in apply(), which acts only when their combination changes; keyboard requests
 * go through applyTextInput(). Requests made without video stay in the fields, and setVideo(true)
 * replays them.
 */
#include "platform/sdl/SdlDevice.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/log/Log.hpp"

namespace platform::sdl {

bool isOpenableUrl(const std::string& url) {
  if (url.empty() || url.size() > 4096) return false;
  // No spaces or control characters: the address goes to another program.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
    return false;
  std::string lower = url.substr(0, std::min<std::size_t>(url.size(), 8));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool web = (lower.rfind("http://", 0) == 0 && url.size() > 7) ||
                   (lower.rfind("https://", 0) == 0 && url.size() > 8);
  const bool mail = lower.rfind("mailto:", 0) == 0 && url.size() > 7;
  return web || mail;
}

void SdlDevice::setKeepAwake(bool on) {
  _keepAwake = on;
  apply();
}

void SdlDevice::setFront(bool front) {
  _front = front;
  apply();
}

void SdlDevice::setVideo(bool video) {
  _video = video;
  if (!_video) return;
  // SDL starts with text input on; it runs only while a field asks for the keyboard.
  applyTextInput();
  // Without video, apply() sets _held but does not reach SDL; clearing it makes the hold look like
  // a change, so the call is made now.
  if (_held) {
    _held = false;
    apply();
  }
}

void SdlDevice::apply() {
  const bool hold = _keepAwake && _front;
  if (hold == _held) return;
  _held = hold;
  if (!_video) return;
  if (hold) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
  log::debug("screen saver {}", hold ? "held off" : "allowed");
}

void SdlDevice::openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log::warn("not opening \"{}\": only http, https and mailto addresses are opened", url);
    return;
  }
  const bool ok = openUrlFn ? openUrlFn(url) : SDL_OpenURL(url.c_str()) == 0;
  if (ok) {
    log::info("opened {} in the browser", url);
  } else {
    log::warn("could not open {}: {}", url, openUrlFn ? "refused" : SDL_GetError());
  }
}

void SdlDevice::setFrameRate(double fps) {
  // NaN compares false with both limits, so the finite test is what refuses it.
  if (!std::isfinite(fps) || fps < 1 || fps > 240) {
    log::warn("frame rate {} refused; keeping {}", fps, frameRate());
    return;
  }
  if (fps == frameRate()) return;
  Device::setFrameRate(fps);
  log::debug("frame rate {}", fps);
  if (onFrameRate) onFrameRate(fps);
}

void SdlDevice::requestSoftKeyboard(bool show) {
  if (show == _keyboard) return;
  _keyboard = show;
  if (!_video) return;
  applyTextInput();
  log::debug("text input {}", show ? "started" : "stopped");
}

void SdlDevice::applyTextInput() {
  if (_keyboard) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

double SdlDevice::displayDpi(int displayIndex) {
  float ddpi = 0, hdpi = 0, vdpi = 0;
  // Success alone is not enough: a zero, negative or non-finite reading also gives 160.
  if (SDL_GetDisplayDPI(displayIndex, &ddpi, &hdpi, &vdpi) == 0 && std::isfinite(ddpi) && ddpi > 0)
    return static_cast<double>(ddpi);
  return 160;
}

}  // namespace platform::sdl

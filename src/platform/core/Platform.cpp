/*
 * Sets up a run's context with its defaults, tracks which context is current, and tears down the
 * kept states.
 */
#include "platform/core/Platform.hpp"

#include <cstdlib>

#include "generated/build_config.hpp"

namespace platform {

namespace {
Platform* g_current = nullptr;
}

Platform::Platform()
    : _clock(std::make_shared<ManualClock>()), _device(std::make_shared<Device>()), _dataDir(".") {
  const char* env = std::getenv("BL_ASSET_DIR");
  // A variable set to nothing counts as unset.
  _assetDir = env && *env ? env : build_config::kSourceAssetDir;
}

Platform::~Platform() {
  clearStates();
  if (g_current == this) g_current = nullptr;
}

void Platform::clearStates() {
  // The states' destructors may reach the context they belong to.
  Platform* previous = g_current;
  g_current = this;
  while (!_states.empty()) {
    // The slot leaves the list before its destructor runs, so a state made by that destructor is
    // simply appended and dropped by a later round.
    std::shared_ptr<void> last = std::move(_states.back().second);
    _states.pop_back();
    last.reset();
  }
  g_current = previous;
}

Platform& Platform::current() {
  if (!g_current) {
    static Platform fallback;
    g_current = &fallback;
  }
  return *g_current;
}

void Platform::setCurrent(Platform* platform) {
  g_current = platform;
}

}  // namespace platform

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
  _assetDir = env && *env ? env : build_config::kSourceAssetDir;
}

Platform::~Platform() {
  if (g_current == this) g_current = nullptr;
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

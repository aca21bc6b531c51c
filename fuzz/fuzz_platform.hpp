#pragma once
// The app context the in-process fuzz targets run in: one for the whole run, quiet, without
// analytics.
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/AnalyticsClient.hpp"

inline platform::Platform& fuzzPlatform() {
  static platform::Platform p;
  static bool ready = [] {
    platform::log::setStderr(false);
    platform::log::setCapacity(64);
    platform::services::setAnalyticsClient(nullptr);
    platform::Platform::setCurrent(&p);
    return true;
  }();
  (void)ready;
  return p;
}

#pragma once
// Starting the app on a runtime: the windowed game and the automation driver
// share this, so both play the same app.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/BrightleafApp.hpp"
#include "platform/automation/Driver.hpp"

namespace brightleaf {

// Makes the root with every screen of this build registered.
std::shared_ptr<BrightleafApp> createApp();

// The driver's answers about the app (its screen and analytics events); the sound hooks
// are the runtime's.
platform::automation::DriverHooks appDriverHooks(const std::shared_ptr<BrightleafApp>& app);

struct DriveOptions {
  std::string dataDir = ".";
  std::uint64_t seed = 1;
  int width = 640;
  int height = 1136;
  double dpi = 160;
  std::string appVersion;
  std::int64_t epochMs = 1767225600000LL;
  std::string logFile;  // also write the debug log here
};

// Runs the app headless, reading JSON commands on standard input and answering on standard output.
int runDriver(const DriveOptions& options);

}  // namespace brightleaf

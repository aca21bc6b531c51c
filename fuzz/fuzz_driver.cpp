// Feeds arbitrary command lines to the automation driver of a running app:
// every line must get an answer, and the app must go on running. Screenshots
// (which write files) are left out, and time steps are kept short so that one
// input stays quick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "platform/automation/Driver.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/AnalyticsClient.hpp"

namespace {

struct Running {
  Running() : rt(options()) {
    app = brightleaf::createApp();
    rt.stage().addChild(app);
    driver = std::make_unique<platform::automation::Driver>(rt, platform::automation::DriverHooks{});
  }
  static platform::headless::HeadlessOptions options() {
    platform::log::setStderr(false);
    platform::log::setCapacity(64);
    platform::services::setAnalyticsClient(nullptr);
    platform::headless::HeadlessOptions o;
    o.dataDir = "/nonexistent-fuzz-dir";  // nothing this target does is stored
    return o;
  }
  platform::headless::HeadlessRuntime rt;
  std::shared_ptr<brightleaf::BrightleafApp> app;
  std::unique_ptr<platform::automation::Driver> driver;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Running running;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(in, line)) {
    auto cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_object() && cmd.contains("cmd") && cmd["cmd"] == "screenshot") continue;
    if (cmd.is_object() && cmd.contains("seconds") && cmd["seconds"].is_number() &&
        cmd["seconds"].get<double>() > 2)
      continue;
    nlohmann::json answer = running.driver->handle(line);
    if (!answer.is_object() || !answer.contains("ok")) std::abort();
  }
  return 0;
}

#include "brightleaf/AppMain.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/automation/Driver.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace brightleaf {

std::shared_ptr<BrightleafApp> createApp() {
  auto app = std::make_shared<BrightleafApp>();
  registerScreens(*app);
  return app;
}

namespace {

// The driver's device: a link the app opens is written to the log, where a test reads it.
class DriverDevice : public platform::Device {
 public:
  void openUrl(const std::string& url) override { platform::log::info("driver: link opened: {}", url); }
};

}  // namespace

platform::automation::DriverHooks appDriverHooks(const std::shared_ptr<BrightleafApp>& app) {
  platform::automation::DriverHooks hooks;
  hooks.screen = [app] {
    return nlohmann::json{{"type", app->shownScreenType()},
                          {"controller", app->lastRoutedController()},
                          {"alert", app->activeAlertController != nullptr}};
  };
  hooks.events = [] { return nlohmann::json::parse(platform::services::recordedAnalyticsEvents().dump()); };
  return hooks;
}

int runDriver(const DriveOptions& o) {
  // As the window does: a data folder that is not there yet is made; one that cannot be
  // made stops the run at once, since nothing played would be saved.
  if (!o.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (!std::filesystem::is_directory(o.dataDir)) {
      std::cerr << "brightleaf: cannot use the data folder " << o.dataDir << ": "
                << (ec ? ec.message() : std::string("not a folder")) << "\n";
      return 2;
    }
  }
  if (!o.logFile.empty() && !platform::log::setFile(o.logFile)) {
    platform::log::error("cannot write the log file {}", o.logFile);
  }
  platform::headless::HeadlessOptions ho;
  ho.width = o.width;
  ho.height = o.height;
  ho.dpi = o.dpi;
  ho.seed = o.seed;
  ho.epochMillis = o.epochMs;
  ho.dataDir = o.dataDir;
  platform::headless::HeadlessRuntime rt(ho);
  // Everything below is kept by the runtime's context.
  if (!o.appVersion.empty()) setAppVersionOverride(o.appVersion);
  auto recorder = std::make_shared<platform::audio::RecordingBackend>();
  platform::audio::setBackend(recorder);

  {
    auto device = std::make_shared<DriverDevice>();
    device->setDpi(rt.platform().device().dpi());
    device->setFrameRate(rt.platform().device().frameRate());
    rt.platform().setDevice(device);
  }
  // The promotion server of the menu's banner, for tests (the build setting otherwise).
  if (const char* promo = std::getenv("BL_PROMO_BASE_URL"); promo && *promo)
    clipcontrollers::MainMenuScreenController::setPromoBaseUrl(std::string(promo));

  auto app = createApp();
  rt.stage().addChild(app);

  platform::automation::DriverHooks hooks = appDriverHooks(app);
  // Recorded sounds play out on the driver's manual clock, so they end when a real one would; each
  // read hands out only what started since the last one.
  auto lastMs = std::make_shared<double>(rt.clock().millis());
  rt.platform().ticker().add([recorder, lastMs](double nowMs) {
    recorder->advance((nowMs - *lastMs) / 1000.0);
    *lastMs = nowMs;
  });
  auto describe = [](const std::vector<platform::audio::PlayRecord>& records) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : records) {
      list.push_back({{"name", r.name},
                      {"channel", r.channel},
                      {"volume", r.startVolume},
                      {"repeat", r.repeat},
                      {"playing", r.playing()}});
    }
    return list;
  };
  hooks.sounds = [recorder, describe] { return describe(recorder->takeStarted()); };
  hooks.playing = [recorder, describe] { return describe(recorder->playing()); };
  platform::automation::Driver driver(rt, hooks);
  driver.run(std::cin, std::cout);

  // Leave nothing running that outlives the runtime.
  if (app->activeScreenController) app->activeScreenController->destroy();
  rt.stage().removeAllChildren();
  return 0;
}

}  // namespace brightleaf

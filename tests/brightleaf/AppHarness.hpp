#pragma once
// What every test of the running app needs: a headless runtime (a fresh app
// context: store, sounds, analytics, services, deferred queue) with a fresh data
// folder, recorded sounds and a local analytics client, and the teardown that
// leaves nothing behind for the next test.
#include <filesystem>
#include <memory>
#include <string>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace bltest {

class AppHarness {
 public:
  // Opens a fresh runtime of the given size; `prefix` names the temporary data folder.
  void openHarness(int width = 640, int height = 1136, const char* prefix = "bl_app") {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    dir = mkdtemp(tmpl.data());
    opts.width = width;
    opts.height = height;
    opts.dataDir = dir.string();
    rt = std::make_unique<platform::headless::HeadlessRuntime>(opts);
    platform::log::setStderr(false);
    platform::log::clearRecent();
    recorder = std::make_shared<platform::audio::RecordingBackend>();
    platform::audio::setBackend(recorder);
    events = std::make_shared<platform::services::LocalAnalyticsClient>(dir.string());
    platform::services::setAnalyticsClient(events);
  }

  // Destroys the app (its shown screen first) and everything opened for it.
  void closeHarness() {
    if (app) {
      if (app->activeScreenController) app->activeScreenController->destroy();
      app->activeScreenController.reset();
      if (rt) rt->stage().removeAllChildren();
      app.reset();
    }
    brightleaf::clipcontrollers::flushReleased();
    rt.reset();  // the app context and all it kept
    platform::log::setStderr(true);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    dir.clear();
  }

  std::filesystem::path dir;
  platform::headless::HeadlessOptions opts;
  std::unique_ptr<platform::headless::HeadlessRuntime> rt;
  std::shared_ptr<platform::audio::RecordingBackend> recorder;
  std::shared_ptr<platform::services::LocalAnalyticsClient> events;
  std::shared_ptr<brightleaf::BrightleafApp> app;
};

}  // namespace bltest

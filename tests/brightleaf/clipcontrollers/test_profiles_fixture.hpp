#pragma once
// A running app in a headless runtime at 640 x 1136 (scale 2) with a fresh store,
// recorded sounds and local analytics, for the tests of the profile and home screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"
#include "quokka/animation/TweenManager.hpp"

namespace bltest {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::data::UserData;
using platform::display::ClipPtr;
using platform::display::TextField;

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bl_screens_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    opts.width = screenWidth;
    opts.height = screenHeight;
    opts.dataDir = dir.string();
    rt = std::make_unique<platform::headless::HeadlessRuntime>(opts);
    platform::log::setStderr(false);
    platform::log::clearRecent();
    recorder = std::make_shared<platform::audio::RecordingBackend>();
    platform::audio::setBackend(recorder);
    platform::services::setAnalyticsClient(std::make_shared<platform::services::LocalAnalyticsClient>(dir.string()));
    brightleaf::analytics::Analytics::resetSharedInstance();
    cobalt::utils::Sounds::resetSharedInstance();
    UserData::resetInstance();
  }

  void TearDown() override {
    if (app) {
      if (app->activeScreenController) app->activeScreenController->destroy();
      rt->stage().removeAllChildren();
      app.reset();
    }
    brightleaf::clipcontrollers::flushReleased();
    UserData::resetInstance();
    cobalt::utils::Sounds::resetSharedInstance();
    brightleaf::analytics::Analytics::resetSharedInstance();
    platform::services::resetAnalyticsClient();
    platform::audio::setBackend(nullptr);
    rt.reset();
    platform::log::setStderr(true);
    fs::remove_all(dir);
  }

  // Starts the app with every screen it has (and whatever the test registered before).
  void start() {
    app = brightleaf::createApp();
    rt->stage().addChild(app);
  }

  UserData& store() { return UserData::instance(); }

  template <class T>
  T* shown() const {
    return app ? dynamic_cast<T*>(app->activeScreenController.get()) : nullptr;
  }

  ClipPtr screenChild(const std::string& path) const {
    if (!app || !app->activeScreenController || !app->activeScreenController->clip) return nullptr;
    return std::dynamic_pointer_cast<platform::display::Clip>(app->activeScreenController->clip->childByPath(path));
  }

  static std::shared_ptr<TextField> field(const platform::display::Container* parent, const std::string& path) {
    return parent ? std::dynamic_pointer_cast<TextField>(parent->childByPath(path)) : nullptr;
  }

  // A press and release at the middle of an object, as a finger would.
  void tap(const platform::display::DisplayObject& obj) {
    const auto b = obj.getBounds(obj.stage());
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    rt->stage().pointerDown(7, x, y, true);
    rt->stage().pointerUp(7, x, y, true);
  }

  // The analytics event names recorded so far, in order.
  static std::vector<std::string> eventNames() {
    std::vector<std::string> names;
    for (const auto& e : platform::services::recordedAnalyticsEvents()) {
      if (e.value("type", "") == "event") names.push_back(e.value("name", ""));
    }
    return names;
  }

  // The tweens of a manager that move `target`.
  static std::vector<const quokka::animation::Tween*> tweensOf(const quokka::animation::TweenManager& m,
                                                             const platform::display::DisplayObjectPtr& target) {
    std::vector<const quokka::animation::Tween*> out;
    for (const auto& t : m.tweens()) {
      if (!t->dead && t->object.object() == target) out.push_back(t.get());
    }
    return out;
  }

  int screenWidth = 640;
  int screenHeight = 1136;
  fs::path dir;
  platform::headless::HeadlessOptions opts;
  std::unique_ptr<platform::headless::HeadlessRuntime> rt;
  std::shared_ptr<platform::audio::RecordingBackend> recorder;
  std::shared_ptr<BrightleafApp> app;
};

}  // namespace bltest

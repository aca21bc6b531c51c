#pragma once
// A running app in a headless runtime at 640 x 1136 (scale 2) with a fresh store,
// recorded sounds and local analytics, for the tests of the profile and home screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brightleaf/AppHarness.hpp"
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

class ScreensTest : public ::testing::Test, protected AppHarness {
 protected:
  void SetUp() override { openHarness(screenWidth, screenHeight, "bl_screens"); }
  void TearDown() override { closeHarness(); }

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
    return std::dynamic_pointer_cast<platform::display::Clip>(
        app->activeScreenController->clip->childByPath(path));
  }

  static std::shared_ptr<TextField> field(const platform::display::Container* parent,
                                          const std::string& path) {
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
  static std::vector<const quokka::animation::Tween*> tweensOf(
      const quokka::animation::TweenManager& m, const platform::display::DisplayObjectPtr& target) {
    std::vector<const quokka::animation::Tween*> out;
    for (const auto& t : m.tweens()) {
      if (!t->dead && t->object.object() == target) out.push_back(t.get());
    }
    return out;
  }

  int screenWidth = 640;
  int screenHeight = 1136;
};

}  // namespace bltest

#pragma once
// The real app, headless at 640 x 1136, with the menu and announcement screens
// registered, a stand-in for each screen they lead to, recorded sounds,
// analytics and browser, and helpers to tap named parts and run frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/AppHarness.hpp"
#include "brightleaf/AppVersion.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/Routes.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/MainMenuScreenController.hpp"
#include "brightleaf/clipcontrollers/NewGameScreenController.hpp"
#include "brightleaf/clipcontrollers/corner/ParentalGate.hpp"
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

namespace menutest {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::clipcontrollers::HomeOptions;
using brightleaf::clipcontrollers::ScreenController;
using brightleaf::clipcontrollers::ScreenData;
using brightleaf::data::UserData;

// The device's browser: remembers every address it was asked to open.
class RecordingDevice : public platform::Device {
 public:
  void openUrl(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

// Stands in for a screen this area leads to, keeping what it was shown with.
class StandInScreen : public ScreenController {
 public:
  StandInScreen(std::string name, std::vector<std::pair<std::string, ScreenData>>& log)
      : ScreenController(std::make_shared<platform::display::Clip>()), _name(std::move(name)), _log(log) {}
  brightleaf::data::RuleTable layoutData() const override { return {}; }
  void display(const ScreenData& d) override {
    ScreenController::display(d);
    _log.emplace_back(_name, d);
  }

 private:
  std::string _name;
  std::vector<std::pair<std::string, ScreenData>>& _log;
};

class MenuTest : public ::testing::Test, public bltest::AppHarness {
 public:
  void SetUp() override {
    openHarness(opts.width, opts.height, "bl_menu");  // a test may set the size first
    device = std::make_shared<RecordingDevice>();
    rt->platform().setDevice(device);
    analyticsClient = AppHarness::events;  // this fixture names its own events() helper
    brightleaf::clipcontrollers::MainMenuScreenController::resetPromoCache();
    brightleaf::clipcontrollers::MainMenuScreenController::setPromoBaseUrl(std::string());
  }

  void TearDown() override {
    closeHarness();
    brightleaf::clipcontrollers::MainMenuScreenController::resetPromoCache();
    brightleaf::clipcontrollers::MainMenuScreenController::setPromoBaseUrl(std::nullopt);
  }

  // Starts the app with `profiles` stored players (the first active) and sound as given.
  void start(int profiles = 1, bool sound = true) {
    UserData& ud = UserData::instance();
    for (int i = 0; i < profiles; ++i) ud.createUserProfile("Player" + std::to_string(i + 1), "Avatar03", 1);
    if (profiles > 0) ud.setActiveProfile(ud.getUserProfiles().front().id);
    ud.setSoundEnabled(sound);
    app = std::make_shared<BrightleafApp>();
    // Every screen of the build, or only this area's with stand-ins for where it leads.
    if (allScreens) {
      brightleaf::registerScreens(*app);
    } else {
      brightleaf::registerMenuScreens(*app);
    }
    for (const char* n : {"StartScreenController", "ProfilesScreenController", "HomeScreenController"}) {
      if (!app->hasController(n)) {
        app->registerController(
            n, [this, n](const ScreenData&) { return std::make_shared<StandInScreen>(n, shown); });
      }
    }
    rt->stage().addChild(app);
    rt->frame();
    shown.clear();
    recorder->clear();
  }

  void show(const char* screen, const ScreenData& data = {}) {
    app->displayScreen(screen, data);
    rt->frame();
  }

  ScreenController* screen() const { return app ? app->activeScreenController.get() : nullptr; }

  platform::display::DisplayObjectPtr part(const std::string& path) const {
    if (!screen() || !screen()->clip) return nullptr;
    return screen()->clip->childByPath(path);
  }
  platform::display::ClipPtr clipAt(const std::string& path) const {
    return std::dynamic_pointer_cast<platform::display::Clip>(part(path));
  }
  std::shared_ptr<platform::display::TextField> textAt(const std::string& path) const {
    return std::dynamic_pointer_cast<platform::display::TextField>(part(path));
  }
  // Whether the part and every parent up to the stage is shown.
  bool shownOnStage(const std::string& path) const {
    auto obj = part(path);
    if (!obj || !obj->onStage()) return false;
    for (const platform::display::DisplayObject* o = obj.get(); o; o = o->parent()) {
      if (!o->visible()) return false;
    }
    return true;
  }

  // Presses and releases at the centre of a part, as a finger would.
  void press(const std::string& path) {
    auto obj = part(path);
    ASSERT_TRUE(obj) << "no " << path;
    const auto b = obj->getBounds(&rt->stage());
    _pressX = b.x + b.width / 2;
    _pressY = b.y + b.height / 2;
    rt->stage().pointerDown(7, _pressX, _pressY, true);
  }
  void release() {
    rt->stage().pointerUp(7, _pressX, _pressY, true);
    rt->frame();
  }
  void tap(const std::string& path) {
    press(path);
    release();
  }

  // Answers the main menu's parental gate (rightly, or with a wrong number).
  void answerGate(bool right = true) {
    auto* menu = dynamic_cast<brightleaf::clipcontrollers::MainMenuScreenController*>(screen());
    ASSERT_TRUE(menu && menu->gate() && menu->gate()->isOpen()) << "the gate is not asking";
    const int answer = menu->gate()->first() * menu->gate()->second() + (right ? 0 : 1);
    for (char c : std::to_string(answer)) tap(std::string("gate_mc/panel_mc/key") + c + "_btn");
    tap("gate_mc/panel_mc/ok_btn");
  }

  std::vector<std::string> soundNames() const {
    std::vector<std::string> out;
    for (const auto& r : recorder->started()) out.push_back(r.name);
    return out;
  }
  // Names of the analytics events logged so far, with their parameters as JSON text.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& r : analyticsClient->records()) {
      if (r.value("type", "") != "event") continue;
      std::string e = r.value("name", "");
      if (r.contains("params")) e += " " + r["params"].dump();
      out.push_back(e);
    }
    return out;
  }

  std::shared_ptr<RecordingDevice> device;
  std::shared_ptr<platform::services::LocalAnalyticsClient> analyticsClient;
  std::vector<std::pair<std::string, ScreenData>> shown;
  bool allScreens = false;

 private:
  double _pressX = 0, _pressY = 0;
};

}  // namespace menutest

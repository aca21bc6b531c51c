#pragma once
// The app on a headless 640 x 1136 screen with a temporary data folder, a
// recording sound backend and a local analytics client, and a small test game
// in place of a real one, for tests of the game base and the screens of a play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brightleaf/AppHarness.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/clipcontrollers/InstructionsScreenController.hpp"
#include "brightleaf/clipcontrollers/PauseScreenController.hpp"
#include "brightleaf/clipcontrollers/ResultScreenController.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/Game.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/display/TextField.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/Services.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace bltest {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::clipcontrollers::ClipController;
using brightleaf::clipcontrollers::GameScreenController;
using brightleaf::data::StatRecord;
using brightleaf::data::UserData;

// A game with no rules: a scene, stats set by the test, and a count of ended questions.
class TestGame : public brightleaf::games::Game {
 public:
  TestGame(GameScreenController* c, const Bounds& b, int d) : Game(c, b, d) {
    clip = platform::art::ArtLibrary::shared().create("GameIconClip");
    if (clip) clip->gotoAndStop("game8");
  }
  std::vector<StatRecord> getStats() override { return stats; }
  void endQuestion() override { ++endQuestions; }
  void onTick(double) override { ++ticks; }
  void begin() override {
    Game::begin();
    ++begins;
  }
  std::vector<StatRecord> stats;
  int endQuestions = 0;
  int begins = 0;
  int ticks = 0;
};

class GameFixture : public ::testing::Test, protected AppHarness {
 protected:
  void SetUp() override {
    openHarness(width, height, "bl_game");
    // Every game number plays the test game.
    for (int n = 1; n <= 12; ++n) {
      brightleaf::data::overrideGame(n,
                                     [this](GameScreenController* c, const brightleaf::games::Game::Bounds& b,
                                            int d) -> std::unique_ptr<brightleaf::games::Game> {
                                       auto g = std::make_unique<TestGame>(c, b, d);
                                       game = g.get();
                                       ++gamesMade;
                                       return g;
                                     });
    }
  }

  void TearDown() override {
    closeHarness();
    brightleaf::data::clearGameOverrides();
  }

  // Starts the app with one active profile; no home screen exists in these tests.
  void start(int xp = 0) {
    UserData::instance().createUserProfile("Mia", "Avatar03", 2, xp);
    app = std::make_shared<BrightleafApp>();
    brightleaf::registerScreens(*app);
    rt->stage().addChild(app);
  }

  brightleaf::data::GameView view(const std::string& id = "game8") {
    auto v = UserData::instance().getGame(id);
    EXPECT_TRUE(v) << id;
    return v ? *v : brightleaf::data::GameView{};
  }

  GameScreenController* showGame(const std::string& id = "game8", bool skipInstructions = false) {
    if (!app) start();
    auto v = view(id);
    v.skipInstructions = skipInstructions;
    app->displayScreen(BrightleafApp::GAME_SCREEN, v);
    return screen();
  }

  GameScreenController* screen() const {
    return app ? dynamic_cast<GameScreenController*>(app->activeScreenController.get()) : nullptr;
  }

  // Runs the button over a clip as if tapped.
  static void tap(const platform::display::ClipPtr& c) {
    ASSERT_TRUE(c);
    auto b = ClipController::buttonOf(c.get());
    ASSERT_TRUE(b) << "no button on " << c->name();
    ASSERT_TRUE(b->enabled()) << c->name() << " is disabled";
    if (b->onDown) b->onDown();
    b->onUp();
  }

  static platform::display::ClipPtr clipAt(const platform::display::Container* root,
                                           const std::string& path) {
    return ClipController::childClip(root, path);
  }
  static std::string textAt(const platform::display::Container* root, const std::string& path) {
    auto t =
        root ? std::dynamic_pointer_cast<platform::display::TextField>(root->childByPath(path)) : nullptr;
    return t ? t->text() : "<no field " + path + ">";
  }
  static bool shown(const platform::display::Container* root, const std::string& path) {
    auto o = root ? root->childByPath(path) : nullptr;
    return o && o->visible();
  }

  // Names of the analytics records of one type ("event", "timed_start", "timed_stop").
  std::vector<std::string> recorded(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& r : events->records()) {
      if (r.value("type", "") == type) out.push_back(r.value("name", ""));
    }
    return out;
  }
  std::size_t count(const std::string& type, const std::string& name) const {
    const auto all = recorded(type);
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), name));
  }
  std::size_t soundsNamed(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& s : recorder->started()) n += s.name == name ? 1 : 0;
    return n;
  }

  int width = 640;
  int height = 1136;
  TestGame* game = nullptr;
  int gamesMade = 0;
};

}  // namespace bltest

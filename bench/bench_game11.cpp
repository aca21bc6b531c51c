// One frame of Vuzeva Dezi in play at 720 x 1280 at its busiest: a right child
// celebrating with the line (every child animating, the line moving down, the
// chosen one running up, the other choices fading), then the stage drawn. Argument 0: a whole frame (update
// and render, the figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/Game11.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Game11PlayFrame(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "bl_bench_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  platform::log::setStderr(false);
  {
    platform::headless::HeadlessOptions o;
    o.width = 720;
    o.height = 1280;
    o.dataDir = dir.string();
    platform::headless::HeadlessRuntime rt(o);
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    platform::services::setAnalyticsClient(
        std::make_shared<platform::services::LocalAnalyticsClient>(dir.string()));
    brightleaf::analytics::Analytics::resetSharedInstance();
    cobalt::utils::Sounds::resetSharedInstance();
    brightleaf::data::UserData::resetInstance();
    auto& ud = brightleaf::data::UserData::instance();
    ud.setActiveProfile(ud.createUserProfile("Bench", "Avatar03", 2).id);
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    for (int i = 0; i < 4; ++i) ud.increaseDifficulty("game11");  // three choices
    auto view = *ud.getGame("game11");
    view.skipInstructions = true;
    app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    rt.advance(3);  // the ball down the line, three children offered
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    auto* game = screen ? dynamic_cast<brightleaf::games::Game11*>(screen->game.get()) : nullptr;
    if (!game) {
      state.SkipWithError("no Vuzeva Dezi game");
      return;
    }
    for (const auto& c : game->choiceChars()) {
      if (c->value() == game->currentAnswer()) {
        game->onCharacterTap(c);
        break;
      }
    }
    rt.advance(1.0);  // the walk to the fourth square and the last throw: the celebration begins
    rt.renderer().renderStage(rt.stage(), true);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
      if (mode != 2) rt.frame();
      if (mode != 1) rt.renderer().renderStage(rt.stage(), mode == 2);
    }
    if (app->activeScreenController) app->activeScreenController->destroy();
    rt.stage().removeAllChildren();
    brightleaf::clipcontrollers::flushReleased();
    brightleaf::data::UserData::resetInstance();
  }
  fs::remove_all(dir);
}
// The celebration lasts 3.2 s: 90 frames stay inside it.
BENCHMARK(BM_Game11PlayFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(90)
    ->Repetitions(5);

}  // namespace

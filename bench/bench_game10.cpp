// One frame of Ruzo'z Iza Doroza in play at 720 x 1280, with the most motion the game has: every
// thing answered as soon as it arrives, so one slides out while the next slides in, looping
// animations run and the HUD score counts up. Argument 0: a whole frame (update and render, the
// figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/Game10.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Game10PlayFrame(benchmark::State& state) {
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
    for (int i = 0; i < 6; ++i) ud.increaseDifficulty("game10");  // every thing in the list
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    auto view = *ud.getGame("game10");
    view.skipInstructions = true;
    app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    auto* game = screen ? dynamic_cast<brightleaf::games::Game10*>(screen->game.get()) : nullptr;
    rt.advance(0.7);  // the first thing has arrived
    rt.renderer().renderStage(rt.stage(), true);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
      // Things are answered at once; the bully is left to go down by himself.
      if (game && game->answerable() && !game->currentItem()->isBully()) {
        game->checkSelection(game->currentItem()->type);
      }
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
// Twenty items answered at once take about 8 s of play; 200 frames stay inside that.
BENCHMARK(BM_Game10PlayFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5);

}  // namespace

// One frame of Vevi Dova Rez in play at 720 x 1280 with the most motion it has: the
// shortest view times and a player who picks every card and packs every item at once,
// so cards slide, items grow and fly into the bag all the time, then the stage drawn.
// Argument 0: a whole frame (update and render, the figure that counts); 1: the update
// alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/Game2.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;

// The next right item of the laid-out sequence.
std::size_t rightItem(const brightleaf::games::SequenceGame& g) {
  const auto order = g.sequence();
  for (std::size_t k = 0; k < g.stimulus().size(); ++k)
    if (g.stimulus()[k].name == order[static_cast<std::size_t>(g.placedCount())]) return k;
  return 0;
}

void BM_Game2PlayFrame(benchmark::State& state) {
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
    ud.setExtraGameEnabled(ud.getActiveUserProfile()->id, "game2", true);
    for (int i = 0; i < 12; ++i) ud.increaseDifficulty("game2");  // the shortest view times
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    auto view = *ud.getGame("game2");
    view.skipInstructions = true;
    app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    auto* game = screen ? dynamic_cast<brightleaf::games::Game2*>(screen->game.get()) : nullptr;
    if (!game) {
      state.SkipWithError("no Vevi Dova Rez game");
      return;
    }
    rt.advance(2);
    rt.renderer().renderStage(rt.stage(), true);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
      // A quick player: the higher card and every item tapped the moment they can be.
      if (game->cardsWaiting())
        game->onCardSelected(game->cards()[0].value > game->cards()[1].value ? 0 : 1);
      else if (game->answering())
        game->onItemSelect(rightItem(*game));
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
// 900 frames: sequences passing, laid out and placed again and again.
BENCHMARK(BM_Game2PlayFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(900)
    ->Repetitions(5);

}  // namespace

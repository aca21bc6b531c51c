// One frame of Zoz Aruza Rore in play at 720 x 1280 with the most motion it has: a
// player who answers every card at once and taps the bullies, so cards turn over all the
// time and piles are blown off the desk while the bang plays, then the stage drawn.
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
#include "brightleaf/games/Game4.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Game4PlayFrame(benchmark::State& state) {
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
    auto view = *ud.getGame("game4");
    view.skipInstructions = true;
    app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    auto* game = screen ? dynamic_cast<brightleaf::games::Game4*>(screen->game.get()) : nullptr;
    if (!game) {
      state.SkipWithError("no Zoz Aruza Rore game");
      return;
    }
    using brightleaf::games::Game4;
    // A quick player: every card answered the moment it shows, every bully tapped, so cards
    // turn over all the time and the pile is blown off the desk again and again.
    const auto answer = [&] {
      // The last life is kept, so a game runs through all of its 30 cards.
      if (game->currentCardType() == Game4::BULLY_CARD && game->lives() <= 1) return;
      if (game->currentCardType() == Game4::NUMBER_CARD) {
        game->numberTapped();
      } else {
        game->letterTapped();
      }
    };
    const auto restartIfOver = [&] {
      if (!game->ended()) return true;
      app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
      screen =
          dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
      game = screen ? dynamic_cast<Game4*>(screen->game.get()) : nullptr;
      // The new screen's first drawings (every raster made afresh) are not frames of play.
      for (int i = 0; i < 20 && game && !game->awaitingTap(); ++i) {
        rt.frame();
        rt.renderer().renderStage(rt.stage(), false);
      }
      return game != nullptr;
    };
    rt.advance(2);
    rt.renderer().renderStage(rt.stage(), true);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
      if (game->awaitingTap() || game->ended()) {
        state.PauseTiming();
        const bool ok = restartIfOver();
        state.ResumeTiming();
        if (!ok) break;
        if (game->awaitingTap()) answer();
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
// 600 frames: several blow-ups and two or three fresh games per run.
BENCHMARK(BM_Game4PlayFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5);

}  // namespace

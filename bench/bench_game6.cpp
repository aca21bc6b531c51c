// One frame of Dedi Zazudeve in play at 720 x 1280 with its most motion: a 5 x 5
// grid and its buttons fading in and out, the right button's animation and the
// timer bar, answered right every two seconds; then the stage drawn. Argument 0: a whole frame (update and
// render, the figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/Game6.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Game6PlayFrame(benchmark::State& state) {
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
    for (int i = 0; i < 3; ++i) ud.increaseDifficulty("game6");
    auto view = *ud.getGame("game6");
    view.skipInstructions = true;
    app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
    auto* game = screen ? dynamic_cast<brightleaf::games::Game6*>(screen->game.get()) : nullptr;
    if (!game) {
      state.SkipWithError("no Dedi Zazudeve game");
      return;
    }
    const auto answerRight = [game] {
      for (std::size_t i = 0; i < game->answers().size(); ++i) {
        if (game->answers()[i].value == game->correctValue()) game->answerSelected(i);
      }
    };
    // Six right answers: the grid is 5 x 5.
    for (int i = 0; i < 6; ++i) {
      answerRight();
      rt.advance(2.05);
    }
    rt.renderer().renderStage(rt.stage(), true);
    const int mode = static_cast<int>(state.range(0));
    int frame = 0;
    for (auto _ : state) {
      if (mode != 2 && frame++ % 60 == 0) answerRight();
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
// 200 frames answer four more questions of the twenty at difficulty 3.
BENCHMARK(BM_Game6PlayFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5);

}  // namespace

#pragma once
// What the benchmarks of the running app share: a headless runtime over a fresh
// data folder with recorded sounds and local analytics, a player, the app on the
// stage, a game screen opened on one game, the three ways a game benchmark times a
// frame, and an end that leaves nothing behind.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/games/SequenceGame.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace bench {

// The runtime an AppBench runs on.
struct AppBenchSetup {
  int width = 720;
  int height = 1280;
  double frameRate = 30;
  bool render = false;  // the runtime draws every frame itself
};

class AppBench {
 public:
  explicit AppBench(const AppBenchSetup& setup = {}) {
    platform::log::setStderr(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "bl_bench_XXXXXX").string();
    _dir = mkdtemp(tmpl.data());
    _rt.emplace(platform::headless::HeadlessOptions{.width = setup.width,
                                                    .height = setup.height,
                                                    .frameRate = setup.frameRate,
                                                    .dataDir = _dir.string(),
                                                    .render = setup.render});
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    platform::services::setAnalyticsClient(
        std::make_shared<platform::services::LocalAnalyticsClient>(_dir.string()));
  }

  ~AppBench() {
    if (_app) {
      if (_app->activeScreenController) _app->activeScreenController->destroy();
      _rt->stage().removeAllChildren();
      _app.reset();
    }
    brightleaf::clipcontrollers::flushReleased();
    brightleaf::data::UserData::resetInstance();
    platform::audio::setBackend(nullptr);
    _rt.reset();
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
    platform::log::setStderr(true);
  }

  AppBench(const AppBench&) = delete;
  AppBench& operator=(const AppBench&) = delete;

  platform::headless::HeadlessRuntime& rt() { return *_rt; }
  static brightleaf::data::UserData& userData() { return brightleaf::data::UserData::instance(); }

  // A new profile with `xp` brain points, made the active one.
  brightleaf::data::ProfileRecord& addPlayer(const std::string& name = "Bench", int grade = 2, int xp = 0) {
    auto& p = userData().createUserProfile(name, "Avatar03", grade, xp);
    userData().setActiveProfile(p.id);
    return p;
  }

  // A game that is not in the default table offered to the active player.
  void enableExtraGame(const std::string& id) {
    userData().setExtraGameEnabled(userData().getActiveUserProfile()->id, id, true);
  }
  // The active player's difficulty of a game raised `steps` times.
  static void raiseDifficulty(const std::string& id, int steps) {
    for (int i = 0; i < steps; ++i) userData().increaseDifficulty(id);
  }

  // The app with every screen of this build, on the stage (it routes to its first screen at once).
  brightleaf::BrightleafApp& startApp() {
    _app = brightleaf::createApp();
    _rt->stage().addChild(_app);
    return *_app;
  }
  brightleaf::BrightleafApp& app() { return *_app; }

  // The game `id` as the game screen is given it, without the instructions.
  static brightleaf::data::GameView playView(const std::string& id) {
    auto view = *userData().getGame(id);
    view.skipInstructions = true;
    return view;
  }

  // Shows the game screen on `view`; the game in play, or null when it is not a G.
  template <class G>
  G* openGame(const brightleaf::data::GameView& view) {
    _app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
    auto* screen =
        dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(_app->activeScreenController.get());
    return screen ? dynamic_cast<G*>(screen->game.get()) : nullptr;
  }

  // The game screen on the game `id` without its instructions; the game in play, or null with the
  // benchmark skipped with `missing` when it is not a G.
  template <class G>
  G* openPlay(benchmark::State& state, const std::string& id, const char* missing) {
    G* game = openGame<G>(playView(id));
    if (!game) state.SkipWithError(missing);
    return game;
  }

  // One measured frame of a game benchmark, by its argument: 0 a whole frame (the update and
  // the render, the figure that counts), 1 the update alone, 2 a render forced to redraw everything.
  void frame(int mode) {
    if (mode != 2) _rt->frame();
    if (mode != 1) _rt->renderer().renderStage(_rt->stage(), mode == 2);
  }
  // Everything drawn once, so the first measured frame is not the one that makes every raster.
  void renderAll() { _rt->renderer().renderStage(_rt->stage(), true); }

 private:
  std::filesystem::path _dir;
  std::optional<platform::headless::HeadlessRuntime> _rt;
  std::shared_ptr<brightleaf::BrightleafApp> _app;
};

// The index in the laid-out items of a sequence game of the next right one to tap.
inline std::size_t nextRightItem(const brightleaf::games::SequenceGame& g) {
  const auto order = g.sequence();
  for (std::size_t k = 0; k < g.stimulus().size(); ++k)
    if (g.stimulus()[k].name == order[static_cast<std::size_t>(g.placedCount())]) return k;
  return 0;
}

// The processor time of this thread: single frames measured without the noise of other programs.
inline double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The median and the 90th percentile of single measurements, as counters.
inline void reportSpread(benchmark::State& state, std::vector<double> ms, const std::string& prefix) {
  if (ms.empty()) return;
  std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
  state.counters[prefix + "_median_ms"] = ms[ms.size() / 2];
  std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() * 9 / 10), ms.end());
  state.counters[prefix + "_p90_ms"] = ms[ms.size() * 9 / 10];
}

}  // namespace bench

// A game benchmark: its three arguments (see AppBench::frame), in milliseconds, `iterations`
// frames a run, five runs.
#define BL_GAME_FRAME_BENCHMARK(fn, iterations) \
  BENCHMARK(fn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(5)

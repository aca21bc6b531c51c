// One frame (update and render) of the home screen at 720 x 1280 while its panels and
// game items slide in: the player has points, a next game and a challenge, so every
// panel animates. The screen is opened afresh (outside the timing) as soon as the last
// item has come to rest, so every measured frame is one of the slide-in. Besides the
// mean, the counters give the median and the 90th percentile of single frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchFixture.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"

namespace {

using brightleaf::BrightleafApp;

void BM_HomeScreenFrameWhileSlidingIn(benchmark::State& state) {
  bench::AppBench b({.frameRate = 60, .render = true});
  auto& app = b.startApp();
  auto& ud = b.userData();
  auto& p = b.addPlayer("Benchmark Player", 0, 45);
  for (auto& g : p.games) {
    if (g.unlockXP <= 45) g.plays = 1;
  }
  ud.getUnlockedGameIDs();
  ud.setNewChallenge();

  std::vector<double> frameMs;
  auto animating = [&app] {
    auto* home =
        dynamic_cast<brightleaf::clipcontrollers::HomeScreenController*>(app.activeScreenController.get());
    return home && home->list() && home->list()->tweens().size() > 0;
  };
  for (auto _ : state) {
    if (!animating()) {
      state.PauseTiming();
      app.displayScreen(BrightleafApp::HOME_SCREEN);
      brightleaf::clipcontrollers::flushReleased();
      state.ResumeTiming();
    }
    const double t0 = bench::threadCpuMs();
    b.rt().frame();
    frameMs.push_back(bench::threadCpuMs() - t0);
  }
  bench::reportSpread(state, frameMs, "frame");
}
BENCHMARK(BM_HomeScreenFrameWhileSlidingIn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// One frame of Radiridir in play at 720 x 1280: attackers walking, the HUD,
// then the stage drawn. Argument 0: a whole frame (update and render, the figure
// that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"

namespace {

void BM_Game8PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.startApp().displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, b.playView("game8"));
  b.rt().advance(3);  // attackers in, the first one walking with its question
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) b.frame(mode);
}
// Attackers reach the line after about 10 s of play; 200 frames stay well inside that.
BL_GAME_FRAME_BENCHMARK(BM_Game8PlayFrame, 200);

}  // namespace

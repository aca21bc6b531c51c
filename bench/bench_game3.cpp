// One frame of Davevi Riz Arodiv in play at 720 x 1280 on the bigger grid: the
// children hop on and on (a right tap as soon as each turn comes), the HUD score
// counts up, then the stage is drawn. Argument 0: a whole frame (update and render, the figure
// that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game3.hpp"

namespace {

void BM_Game3PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.startApp();
  b.raiseDifficulty("game3", 9);
  auto* game = b.openPlay<brightleaf::games::Game3>(state, "game3", "no Davevi Riz Arodiv");
  if (!game) return;
  b.rt().advance(2.5);  // the leader has made its first two hops
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!game->selectionLocked() && !game->pathIndexes().empty())
      game->shapeSelected(game->pathIndexes().front());
    b.frame(mode);
  }
}
// The play never ends while every tap is right.
BL_GAME_FRAME_BENCHMARK(BM_Game3PlayFrame, 200);

}  // namespace

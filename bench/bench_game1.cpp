// One frame of Zazarir Uro in play at 720 x 1280 with the most motion it has: the
// shortest view times and a player who places every item at once, so items pass,
// fly onto the shelf and the shelf scrolls all the time, then the stage drawn.
// Argument 0: a whole frame (update and render, the figure that counts); 1: the update
// alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game1.hpp"

namespace {

void BM_Game1PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.enableExtraGame("game1");
  b.raiseDifficulty("game1", 12);  // the shortest view times
  b.startApp();
  auto* game = b.openPlay<brightleaf::games::Game1>(state, "game1", "no Zazarir Uro game");
  if (!game) return;
  b.rt().advance(2);
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // A quick player: every item tapped the moment taps are taken, so items pass, the
    // shelf fills and scrolls and the next sequence slides in all the time.
    if (game->answering()) game->onItemSelect(bench::nextRightItem(*game));
    b.frame(mode);
  }
}
// 900 frames: sequences passing, laid out and placed again and again.
BL_GAME_FRAME_BENCHMARK(BM_Game1PlayFrame, 900);

}  // namespace

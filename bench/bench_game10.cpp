// One frame of Ruzo'z Iza Doroza in play at 720 x 1280, with the most motion the game has: every
// thing answered as soon as it arrives, so one slides out while the next slides in, looping
// animations run and the HUD score counts up. Argument 0: a whole frame (update and render, the
// figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game10.hpp"

namespace {

void BM_Game10PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.raiseDifficulty("game10", 6);  // every thing in the list
  b.startApp();
  auto* game = b.openGame<brightleaf::games::Game10>(b.playView("game10"));
  b.rt().advance(0.7);  // the first thing has arrived
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Things are answered at once; the bully is left to go down by himself.
    if (game && game->answerable() && !game->currentItem()->isBully()) {
      game->checkSelection(game->currentItem()->type);
    }
    b.frame(mode);
  }
}
// Twenty items answered at once take about 8 s of play; 200 frames stay inside that.
BL_GAME_FRAME_BENCHMARK(BM_Game10PlayFrame, 200);

}  // namespace

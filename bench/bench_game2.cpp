// One frame of Vevi Dova Rez in play at 720 x 1280 with the most motion it has: the
// shortest view times and a player who picks every card and packs every item at once,
// so cards slide, items grow and fly into the bag all the time, then the stage drawn.
// Argument 0: a whole frame (update and render, the figure that counts); 1: the update
// alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game2.hpp"

namespace {

void BM_Game2PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.enableExtraGame("game2");
  b.raiseDifficulty("game2", 12);  // the shortest view times
  b.startApp();
  auto* game = b.openPlay<brightleaf::games::Game2>(state, "game2", "no Vevi Dova Rez game");
  if (!game) return;
  b.rt().advance(2);
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // A quick player: the higher card and every item tapped the moment they can be.
    if (game->cardsWaiting())
      game->onCardSelected(game->cards()[0].value > game->cards()[1].value ? 0 : 1);
    else if (game->answering())
      game->onItemSelect(bench::nextRightItem(*game));
    b.frame(mode);
  }
}
// 900 frames: sequences passing, laid out and placed again and again.
BL_GAME_FRAME_BENCHMARK(BM_Game2PlayFrame, 900);

}  // namespace

// One frame of Vuzeva Dezi in play at 720 x 1280 at its busiest: a right child
// celebrating with the line (every child animating, the line moving down, the
// chosen one running up, the other choices fading), then the stage drawn. Argument 0: a whole frame (update
// and render, the figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game11.hpp"

namespace {

void BM_Game11PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.startApp();
  b.raiseDifficulty("game11", 4);  // three choices
  auto* game = b.openGame<brightleaf::games::Game11>(b.playView("game11"));
  b.rt().advance(3);  // the ball down the line, three children offered
  if (!game) {
    state.SkipWithError("no Vuzeva Dezi game");
    return;
  }
  for (const auto& c : game->choiceChars()) {
    if (c->value() == game->currentAnswer()) {
      game->onCharacterTap(c);
      break;
    }
  }
  b.rt().advance(1.0);  // the walk to the fourth square and the last throw: the celebration begins
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) b.frame(mode);
}
// The celebration lasts 3.2 s: 90 frames stay inside it.
BL_GAME_FRAME_BENCHMARK(BM_Game11PlayFrame, 90);

}  // namespace

// One frame of Dedi Zazudeve in play at 720 x 1280 with its most motion: a 5 x 5
// grid and its buttons fading in and out, the right button's animation and the
// timer bar, answered right every two seconds; then the stage drawn. Argument 0: a whole frame (update and
// render, the figure that counts); 1: the update alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game6.hpp"

namespace {

void BM_Game6PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.startApp();
  b.raiseDifficulty("game6", 3);
  auto* game = b.openPlay<brightleaf::games::Game6>(state, "game6", "no Dedi Zazudeve game");
  if (!game) return;
  const auto answerRight = [game] {
    for (std::size_t i = 0; i < game->answers().size(); ++i) {
      if (game->answers()[i].value == game->correctValue()) game->answerSelected(i);
    }
  };
  // Six right answers: the grid is 5 x 5.
  for (int i = 0; i < 6; ++i) {
    answerRight();
    b.rt().advance(2.05);
  }
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  int frame = 0;
  for (auto _ : state) {
    if (mode != 2 && frame++ % 60 == 0) answerRight();
    b.frame(mode);
  }
}
// 200 frames answer four more questions of the twenty at difficulty 3.
BL_GAME_FRAME_BENCHMARK(BM_Game6PlayFrame, 200);

}  // namespace

// One frame of Vevi Dova Rez in play at 720 x 1280 with the most motion it has: the
// shortest view times and a player who picks every card and packs every item at once,
// so cards slide, items grow and fly into the bag all the time, then the stage drawn.
// Argument 0: a whole frame (update and render, the figure that counts); 1: the update
// alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game2.hpp"

namespace {

// The next right item of the laid-out sequence.
std::size_t rightItem(const brightleaf::games::SequenceGame& g) {
  const auto order = g.sequence();
  for (std::size_t k = 0; k < g.stimulus().size(); ++k)
    if (g.stimulus()[k].name == order[static_cast<std::size_t>(g.placedCount())]) return k;
  return 0;
}

void BM_Game2PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  auto& ud = b.userData();
  b.addPlayer();
  ud.setExtraGameEnabled(ud.getActiveUserProfile()->id, "game2", true);
  for (int i = 0; i < 12; ++i) ud.increaseDifficulty("game2");  // the shortest view times
  b.startApp();
  auto* game = b.openGame<brightleaf::games::Game2>(b.playView("game2"));
  if (!game) {
    state.SkipWithError("no Vevi Dova Rez game");
    return;
  }
  b.rt().advance(2);
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // A quick player: the higher card and every item tapped the moment they can be.
    if (game->cardsWaiting())
      game->onCardSelected(game->cards()[0].value > game->cards()[1].value ? 0 : 1);
    else if (game->answering())
      game->onItemSelect(rightItem(*game));
    b.frame(mode);
  }
}
// 900 frames: sequences passing, laid out and placed again and again.
BL_GAME_FRAME_BENCHMARK(BM_Game2PlayFrame, 900);

}  // namespace

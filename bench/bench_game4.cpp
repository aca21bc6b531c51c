// One frame of Zoz Aruza Rore in play at 720 x 1280 with the most motion it has: a
// player who answers every card at once and taps the bullies, so cards turn over all the
// time and piles are blown off the desk while the bang plays, then the stage drawn.
// Argument 0: a whole frame (update and render, the figure that counts); 1: the update
// alone; 2: a render forced to redraw everything.
#include <benchmark/benchmark.h>

#include "BenchFixture.hpp"
#include "brightleaf/games/Game4.hpp"

namespace {

using brightleaf::games::Game4;

void BM_Game4PlayFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer();
  b.startApp();
  const auto view = b.playView("game4");
  auto* game = b.openGame<Game4>(view);
  if (!game) {
    state.SkipWithError("no Zoz Aruza Rore game");
    return;
  }
  // A quick player: every card answered the moment it shows, every bully tapped, so cards
  // turn over all the time and the pile is blown off the desk again and again.
  const auto answer = [&] {
    // The last life is kept, so a game runs through all of its 30 cards.
    if (game->currentCardType() == Game4::BULLY_CARD && game->lives() <= 1) return;
    if (game->currentCardType() == Game4::NUMBER_CARD) {
      game->numberTapped();
    } else {
      game->letterTapped();
    }
  };
  const auto restartIfOver = [&] {
    if (!game->ended()) return true;
    game = b.openGame<Game4>(view);
    // The new screen's first drawings (every raster made afresh) are not frames of play.
    for (int i = 0; i < 20 && game && !game->awaitingTap(); ++i) b.frame(0);
    return game != nullptr;
  };
  b.rt().advance(2);
  b.renderAll();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (game->awaitingTap() || game->ended()) {
      state.PauseTiming();
      const bool ok = restartIfOver();
      state.ResumeTiming();
      if (!ok) break;
      if (game->awaitingTap()) answer();
    }
    b.frame(mode);
  }
}
// 600 frames: several blow-ups and two or three fresh games per run.
BL_GAME_FRAME_BENCHMARK(BM_Game4PlayFrame, 600);

}  // namespace

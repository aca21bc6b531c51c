// Zedozuv figures. A frame of play at 720 x 1280 with the most motion the game has: the end
// sequence, where the blank marble flies in and all ten marbles scatter (argument 0: a whole
// frame, update and render, the figure that counts; 1: the update alone; 2: a render forced to
// redraw everything). Then the word list: one lookup, and loading it (time, bytes held and the
// resident memory it adds).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "BenchFixture.hpp"
#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game9.hpp"

namespace {

using brightleaf::data::Vocabulary;

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

std::string wordsPath() {
  return std::string(BL_ASSET_DIR) + "/words/zedozuv.txt";
}
std::string restrictedPath() {
  return std::string(BL_ASSET_DIR) + "/words/zedozuv-restricted.txt";
}

void BM_Game9EndSequenceFrame(benchmark::State& state) {
  bench::AppBench b;
  b.addPlayer("Bench", 2, 650);
  b.raiseDifficulty("game9", 13);
  b.startApp();
  const auto view = b.playView("game9");
  // A new play, run on until the circle is full and the end sequence begins.
  auto newPlay = [&]() -> brightleaf::games::Game9* {
    auto* g = b.openGame<brightleaf::games::Game9>(view);
    for (int i = 0; g && i < 2000 && !g->ending(); ++i) b.rt().frame();
    b.renderAll();
    return g;
  };
  brightleaf::games::Game9* g = newPlay();
  if (!g) {
    state.SkipWithError("no Zedozuv game");
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  int frames = 0;
  for (auto _ : state) {
    // The sequence lasts 2.4 s, 72 frames; then the next play.
    if (++frames > 70) {
      state.PauseTiming();
      g = newPlay();
      frames = 0;
      state.ResumeTiming();
    }
    b.frame(mode);
  }
}
BL_GAME_FRAME_BENCHMARK(BM_Game9EndSequenceFrame, 200);

// One lookup as the game makes it after a tap: words of 2 to 10 letters, listed or not.
void BM_VocabularyLookup(benchmark::State& state) {
  platform::log::setStderr(false);
  const Vocabulary vocab(wordsPath(), restrictedPath());
  const std::vector<std::string> asked = {"ca",        "cat",       "cats",       "zebra",     "jumped",
                                          "went",      "wnet",      "bxo",        "sunflower", "qzxv",
                                          "elephants", "tbaloenrs", "ab",         "ox",        "happily",
                                          "marbles",   "notaword",  "strawberry", "jjjj",      "dog"};
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const std::string& w = asked[i++ % asked.size()];
    const bool yes = vocab.lookup(w) && !vocab.lookupResctricted(w);
    hits += yes ? 1 : 0;
    benchmark::DoNotOptimize(yes);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_VocabularyLookup)->Unit(benchmark::kNanosecond)->Repetitions(5);

// Loading the lists when a play begins, and the memory they hold.
void BM_VocabularyLoad(benchmark::State& state) {
  platform::log::setStderr(false);
  static const double rssGrowth = [] {
    malloc_trim(0);
    const long before = residentBytes();
    auto* held = new Vocabulary(wordsPath(), restrictedPath());
    malloc_trim(0);
    const long after = residentBytes();
    delete held;
    return static_cast<double>(after - before);
  }();
  std::size_t bytes = 0, words = 0;
  for (auto _ : state) {
    const Vocabulary v(wordsPath(), restrictedPath());
    bytes = v.bytes();
    words = v.size();
    benchmark::DoNotOptimize(words);
  }
  state.counters["words"] = static_cast<double>(words);
  state.counters["held_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["rss_growth_MB"] = rssGrowth / (1024.0 * 1024.0);
}
BENCHMARK(BM_VocabularyLoad)->Unit(benchmark::kMillisecond);

}  // namespace

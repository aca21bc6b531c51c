// Zedozuv figures. A frame of play at 720 x 1280 with the most motion the game has: the end
// sequence, where the blank marble flies in and all ten marbles scatter (argument 0: a whole
// frame, update and render, the figure that counts; 1: the update alone; 2: a render forced to
// redraw everything). Then the word list: one lookup, and loading it (time, bytes held and the
// resident memory it adds).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFixture.hpp"
#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game9.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

namespace {

using brightleaf::data::Vocabulary;

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The lists of a language: 0 English, 1 French, 2 Spanish, 3 German.
const char* const kLanguages[] = {"", "fr/", "es/", "de/"};
std::string wordsPath(int language = 0) {
  return std::string(BL_ASSET_DIR) + "/words/" + kLanguages[language] + "zedozuv.txt";
}
std::string restrictedPath(int language = 0) {
  return std::string(BL_ASSET_DIR) + "/words/" + kLanguages[language] + "zedozuv-restricted.txt";
}
Vocabulary* newVocabulary(int language) {
  return language == 0
             ? new Vocabulary(wordsPath(), restrictedPath())
             : new Vocabulary(wordsPath(language), restrictedPath(language),
                              std::string(BL_ASSET_DIR) + "/words/" + kLanguages[language] + "letters.txt");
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

// One lookup as the game makes it after a tap: words of 2 to 10 letters, listed or not; in
// English (0) and in French (1), where a word typed with its accents left off is looked up
// in its accented spellings ("eleve": "élève"), at most 4096 of them ("eeeeeeeeee").
void BM_VocabularyLookup(benchmark::State& state) {
  platform::log::setStderr(false);
  const int language = static_cast<int>(state.range(0));
  const std::unique_ptr<Vocabulary> vocab(newVocabulary(language));
  const std::vector<std::string> asked =
      language == 0
          ? std::vector<std::string>{"ca",        "cat",       "cats",       "zebra",     "jumped",
                                     "went",      "wnet",      "bxo",        "sunflower", "qzxv",
                                     "elephants", "tbaloenrs", "ab",         "ox",        "happily",
                                     "marbles",   "notaword",  "strawberry", "jjjj",      "dog"}
          : std::vector<std::string>{"ca",   "chat",  "chats", "école",  "ecole",  "eleve",     "élève",
                                     "tete", "pomme", "qzxv",  "fleurs", "garcon", "mangeront", "eeeeeeeeee",
                                     "ab",   "bebe",  "jjjj",  "chien",  "maison", "ete"};
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const std::string& w = asked[i++ % asked.size()];
    const bool yes = vocab->lookup(w) && !vocab->lookupResctricted(w);
    hits += yes ? 1 : 0;
    benchmark::DoNotOptimize(yes);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_VocabularyLookup)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond)->Repetitions(5);

// Loading the lists when a play begins, and the memory they hold, per language
// (0 English, 1 French, 2 Spanish, 3 German).
void BM_VocabularyLoad(benchmark::State& state) {
  platform::log::setStderr(false);
  const int language = static_cast<int>(state.range(0));
  malloc_trim(0);
  const long before = residentBytes();
  auto* held = newVocabulary(language);
  malloc_trim(0);
  const double rssGrowth = static_cast<double>(residentBytes() - before);
  delete held;
  std::size_t bytes = 0, words = 0;
  for (auto _ : state) {
    const std::unique_ptr<Vocabulary> v(newVocabulary(language));
    bytes = v->bytes();
    words = v->size();
    benchmark::DoNotOptimize(words);
  }
  state.counters["words"] = static_cast<double>(words);
  state.counters["held_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["rss_growth_MB"] = rssGrowth / (1024.0 * 1024.0);
}
BENCHMARK(BM_VocabularyLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One throw's letter, chosen so that the board spells a word, on the boards of whole games
// (some words taken off as a player would), per language.
void BM_ZedozuvDeal(benchmark::State& state) {
  platform::log::setStderr(false);
  platform::headless::HeadlessRuntime rt(platform::headless::HeadlessOptions{});
  const std::unique_ptr<Vocabulary> vocab(newVocabulary(static_cast<int>(state.range(0))));
  std::vector<std::string> board;
  int throwNo = 0;
  for (auto _ : state) {
    board.push_back(brightleaf::games::Game9::dealLetter(board, *vocab));
    if (++throwNo % 3 == 0) {
      state.PauseTiming();
      if (auto word = vocab->wordFrom(board))
        for (const auto& letter : Vocabulary::split(*word))
          board.erase(std::find_if(board.begin(), board.end(),
                                   [&](const std::string& m) { return vocab->letters().fold(m) == letter; }));
      if (board.size() >= 10) board.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ZedozuvDeal)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

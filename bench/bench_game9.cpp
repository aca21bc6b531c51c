// Zedozuv figures. A frame of play at 720 x 1280 with the most motion the game has: the end
// sequence, where the blank marble flies in and all ten marbles scatter (argument 0: a whole
// frame, update and render, the figure that counts; 1: the update alone; 2: a render forced to
// redraw everything). Then the word list: one lookup, and loading it (time, bytes held and the
// resident memory it adds).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/GameScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game9.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

namespace fs = std::filesystem;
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
  std::string tmpl = (fs::temp_directory_path() / "bl_bench_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  platform::log::setStderr(false);
  {
    platform::headless::HeadlessOptions o;
    o.width = 720;
    o.height = 1280;
    o.dataDir = dir.string();
    platform::headless::HeadlessRuntime rt(o);
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    platform::services::setAnalyticsClient(
        std::make_shared<platform::services::LocalAnalyticsClient>(dir.string()));
    brightleaf::analytics::Analytics::resetSharedInstance();
    cobalt::utils::Sounds::resetSharedInstance();
    brightleaf::data::UserData::resetInstance();
    auto& ud = brightleaf::data::UserData::instance();
    ud.setActiveProfile(ud.createUserProfile("Bench", "Avatar03", 2, 650).id);
    for (int i = 0; i < 13; ++i) ud.increaseDifficulty("game9");
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    auto view = *ud.getGame("game9");
    view.skipInstructions = true;
    // A new play, run on until the circle is full and the end sequence begins.
    auto newPlay = [&]() -> brightleaf::games::Game9* {
      app->displayScreen(brightleaf::BrightleafApp::GAME_SCREEN, view);
      auto* gs =
          dynamic_cast<brightleaf::clipcontrollers::GameScreenController*>(app->activeScreenController.get());
      auto* g = gs ? dynamic_cast<brightleaf::games::Game9*>(gs->game.get()) : nullptr;
      for (int i = 0; g && i < 2000 && !g->ending(); ++i) rt.frame();
      rt.renderer().renderStage(rt.stage(), true);
      return g;
    };
    brightleaf::games::Game9* g = newPlay();
    if (!g) {
      state.SkipWithError("no Zedozuv game");
    } else {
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
        if (mode != 2) rt.frame();
        if (mode != 1) rt.renderer().renderStage(rt.stage(), mode == 2);
      }
    }
    if (app->activeScreenController) app->activeScreenController->destroy();
    rt.stage().removeAllChildren();
    brightleaf::clipcontrollers::flushReleased();
    brightleaf::data::UserData::resetInstance();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_Game9EndSequenceFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5);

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

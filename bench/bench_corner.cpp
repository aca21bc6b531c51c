// The grown-ups' corner at 640 x 1136 with a family's history: children x plays per child
// (with plays, each child has played seven games; the plays spread over the last hundred days). The
// counters give the median and the 90th percentile of single frames (processor time of this
// thread).
//  - ChildPageCold: each iteration enters the corner anew and taps the first child on the
//    list's first frame: the page is built and drawn in the frame of the tap, nothing of it
//    made or drawn before.
//  - ListFrame: each iteration enters the corner anew from the main menu; the dearest of the
//    list's first ten frames (the first builds and draws the list).
//  - HomeHeap: the live heap (malloc's count) on the home screen with the history, over the
//    same store with an empty history.
//  - ChildPageAgain: the first frame of a page opened again from the list, as a grown-up
//    going back and forth between the children does.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::clipcontrollers::corner::CornerScreenController;
using brightleaf::data::PlayHistory;
using brightleaf::data::PlayRecord;
using brightleaf::data::UserData;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::size_t liveHeap() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

const char* const kGames[] = {"game8", "game5", "game7", "game4", "game3", "game6", "game9"};

// A data folder holding `children` children, each with `plays` plays in the history (written as
// the app writes them) and, with plays, their seven games played in the store.
struct Family {
  fs::path dir;
  std::string historyBytes;
  Family(int children, int plays) {
    std::string tmpl = (fs::temp_directory_path() / "bl_bench_corner_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    platform::headless::HeadlessRuntime rt{{.width = 640, .height = 1136, .dataDir = dir.string()}};
    UserData::resetInstance();
    auto& ud = UserData::instance();
    const std::int64_t now = rt.platform().manualClock()->wallMillis();
    for (int c = 0; c < children; ++c) {
      const std::string id = ud.createUserProfile(fmt::format("Child {}", c + 1), "Avatar03", 0, 45).id;
      ud.setActiveProfile(id);
      for (auto& g : ud.getActiveUserProfile()->games) g.unlocked = true;
      // A child without plays has played nothing yet.
      for (int g = 0; g < (plays > 0 ? 7 : 0); ++g) ud.gameComplete(kGames[g], 300 + g * 100, {}, {60});
      for (int i = 0; i < plays; ++i) {
        PlayRecord p;
        p.profileID = id;
        p.gameID = kGames[i % 7];
        p.timeMs = now - static_cast<std::int64_t>(plays - 1 - i) * (100 * 86400000LL / std::max(plays, 1));
        p.score = 300 + (i * 37 + c * 11) % 1000;
        p.difficulty = i % 5;
        p.seconds = 40.0 + i % 90;
        if (i % 3) p.correct = i % 20;
        historyBytes += PlayHistory::toLine(p);
      }
    }
    UserData::resetInstance();
  }
  ~Family() { fs::remove_all(dir); }
  void writeHistory(bool full) const {
    std::ofstream(dir / PlayHistory::FILE_NAME, std::ios::binary | std::ios::trunc)
        << (full ? historyBytes : std::string());
  }
};

// The app on the family's store, showing the main menu of the first child.
struct Running {
  platform::headless::HeadlessRuntime rt;
  std::shared_ptr<BrightleafApp> app;
  explicit Running(const Family& family)
      : rt({.width = 640, .height = 1136, .frameRate = 30, .dataDir = family.dir.string(), .render = true}) {
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    UserData::resetInstance();
    app = brightleaf::createApp();
    rt.stage().addChild(app);
    UserData::instance().setActiveProfile(UserData::instance().getUserProfiles().front().id);
    show(BrightleafApp::MAIN_MENU_SCREEN);
  }
  ~Running() {
    if (app->activeScreenController) app->activeScreenController->destroy();
    rt.stage().removeAllChildren();
    app.reset();
    brightleaf::clipcontrollers::flushReleased();
    UserData::resetInstance();
    platform::audio::setBackend(nullptr);
  }
  void show(const char* screen) {
    app->displayScreen(screen);
    rt.frame();
    brightleaf::clipcontrollers::flushReleased();
  }
  CornerScreenController* corner() const {
    return dynamic_cast<CornerScreenController*>(app->activeScreenController.get());
  }
};

void report(benchmark::State& state, std::vector<double> ms, const char* name) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters[fmt::format("{}_median_ms", name)] = ms[ms.size() / 2];
  state.counters[fmt::format("{}_p90_ms", name)] = ms[ms.size() * 9 / 10];
}

// Runs `body` on the app over the family of the benchmark's arguments, its history read.
template <class Body>
void onFamily(benchmark::State& state, Body body) {
  platform::log::setStderr(false);
  {
    const Family family(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    family.writeHistory(true);
    Running run(family);
    body(run);
  }
  platform::log::setStderr(true);
}

// The first child's page opened from the list: `cold`, on the first frame of a corner entered
// anew; else again, from the list of the corner that showed it before.
void runChildPage(benchmark::State& state, bool cold) {
  onFamily(state, [&](Running& run) {
    const std::string id = UserData::instance().getUserProfiles().front().id;
    if (!cold) run.show(BrightleafApp::CORNER_SCREEN);
    std::vector<double> ms, built;
    for (auto _ : state) {
      state.PauseTiming();
      if (cold) {
        run.show(BrightleafApp::MAIN_MENU_SCREEN);
        run.show(BrightleafApp::CORNER_SCREEN);
      } else {
        run.corner()->showChildren();
        run.rt.frame();
      }
      state.ResumeTiming();
      const double t0 = threadCpuMs();
      run.corner()->showChild(id);
      built.push_back(threadCpuMs() - t0);
      run.rt.frame();
      ms.push_back(threadCpuMs() - t0);
    }
    report(state, ms, "page");
    // Of which building the page (the rest is drawing it).
    report(state, built, "page_built");
  });
}

void BM_CornerChildPageCold(benchmark::State& state) {
  runChildPage(state, true);
}

void BM_CornerChildPageAgain(benchmark::State& state) {
  runChildPage(state, false);
}

void BM_CornerListFrame(benchmark::State& state) {
  onFamily(state, [&](Running& run) {
    std::vector<double> ms;
    for (auto _ : state) {
      state.PauseTiming();
      run.show(BrightleafApp::MAIN_MENU_SCREEN);
      state.ResumeTiming();
      double t0 = threadCpuMs();
      run.app->displayScreen(BrightleafApp::CORNER_SCREEN);
      run.rt.frame();
      double most = threadCpuMs() - t0;
      for (int i = 1; i < 10; ++i) {
        t0 = threadCpuMs();
        run.rt.frame();
        most = std::max(most, threadCpuMs() - t0);
      }
      ms.push_back(most);
    }
    report(state, ms, "list_frame_max");
  });
}

// The home screen of the first child, thirty frames in; the live heap then.
std::size_t homeHeap(const Family& family, bool fullHistory) {
  family.writeHistory(fullHistory);
  Running run(family);
  run.show(BrightleafApp::HOME_SCREEN);
  for (int i = 0; i < 30; ++i) run.rt.frame();
  brightleaf::clipcontrollers::flushReleased();
  malloc_trim(0);
  return liveHeap();
}

void BM_CornerHomeHeap(benchmark::State& state) {
  platform::log::setStderr(false);
  const Family family(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  homeHeap(family, false);  // the caches of assets filled once, as in any run
  double emptyMb = 0, fullMb = 0;
  for (auto _ : state) {
    emptyMb = static_cast<double>(homeHeap(family, false)) / (1 << 20);
    fullMb = static_cast<double>(homeHeap(family, true)) / (1 << 20);
  }
  state.counters["empty_history_mb"] = emptyMb;
  state.counters["with_history_mb"] = fullMb;
  state.counters["history_adds_mb"] = fullMb - emptyMb;
  platform::log::setStderr(true);
}

void families(benchmark::internal::Benchmark* b) {
  b->ArgNames({"children", "plays"});
  for (auto [children, plays] :
       std::initializer_list<std::pair<int, int>>{{1, 0}, {1, 1000}, {20, 100}, {20, 1000}})
    b->Args({children, plays});
}

BENCHMARK(BM_CornerChildPageCold)->Apply(families)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CornerListFrame)->Apply(families)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CornerChildPageAgain)->Apply(families)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CornerHomeHeap)->Apply(families)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

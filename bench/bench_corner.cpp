// Opening a child's page in the grown-ups' corner with two hundred plays in the
// history, at 640 x 1136: working out the figures from the history, building the
// page and its charts, and rendering the first frame. The counters give the median
// and the 90th percentile of single openings (processor time of this thread).
//  - FirstFrame: each iteration opens the page afresh from the corner's list of
//    children, as a grown-up going back and forth between the children does.
//  - FirstVisit: each iteration enters the corner anew and opens the page for the
//    first time (nothing of it drawn before). The list is up for ten frames (a third of
//    a second at 30 frames a second, less than a grown-up takes to read it and tap)
//    before the tap: in that time the corner makes the listed children's pages ready.
//    list_frame_max_median_ms: the dearest of those frames (the one making the page
//    ready), median over the visits.
//  - FirstVisitCold: the same, tapped on the list's first frame, before anything is
//    made ready: the page is built and drawn in the frame of the tap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/corner/CornerScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::data::UserData;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

enum class Open { Again, Visit, VisitCold };

void runChildPage(benchmark::State& state, Open open) {
  const bool firstVisit = open != Open::Again;
  platform::log::setStderr(false);
  std::string tmpl = (fs::temp_directory_path() / "bl_bench_corner_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  {
    platform::headless::HeadlessRuntime rt{
        {.width = 640, .height = 1136, .frameRate = 30, .dataDir = dir.string(), .render = true}};
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    UserData::resetInstance();
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    auto& ud = UserData::instance();
    const std::string id = ud.createUserProfile("Benchmark Player", "Avatar03", 0, 45).id;
    ud.setActiveProfile(id);
    const char* games[] = {"game8", "game5", "game7", "game4", "game3", "game6", "game9"};
    for (auto& g : ud.getActiveUserProfile()->games) g.unlocked = true;
    auto* clock = rt.platform().manualClock();
    const std::int64_t now = clock->wallMillis();
    for (int i = 0; i < 200; ++i) {
      clock->setEpoch(now - (199 - i) * 4320000LL);
      ud.gameComplete(games[i % 7], 300 + (i * 37) % 1000, {}, {40.0 + i % 90});
    }
    app->displayScreen(BrightleafApp::CORNER_SCREEN);
    rt.frame();
    auto* corner = dynamic_cast<brightleaf::clipcontrollers::corner::CornerScreenController*>(
        app->activeScreenController.get());
    std::vector<double> frameMs;
    std::vector<double> listFrameMaxMs;
    for (auto _ : state) {
      state.PauseTiming();
      if (firstVisit) {
        app->displayScreen(BrightleafApp::MAIN_MENU_SCREEN);
        rt.frame();
        app->displayScreen(BrightleafApp::CORNER_SCREEN);
        corner = dynamic_cast<brightleaf::clipcontrollers::corner::CornerScreenController*>(
            app->activeScreenController.get());
      } else if (corner) {
        corner->showChildren();
      }
      rt.frame();
      if (open == Open::Visit) {
        double most = 0;
        for (int i = 1; i < 10; ++i) {
          const double l0 = threadCpuMs();
          rt.frame();
          most = std::max(most, threadCpuMs() - l0);
        }
        listFrameMaxMs.push_back(most);
      }
      brightleaf::clipcontrollers::flushReleased();
      state.ResumeTiming();
      const double t0 = threadCpuMs();
      if (corner) corner->showChild(id);
      rt.frame();
      frameMs.push_back(threadCpuMs() - t0);
    }
    if (!frameMs.empty()) {
      std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() / 2),
                       frameMs.end());
      state.counters["first_frame_median_ms"] = frameMs[frameMs.size() / 2];
      std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() * 9 / 10),
                       frameMs.end());
      state.counters["first_frame_p90_ms"] = frameMs[frameMs.size() * 9 / 10];
      if (!listFrameMaxMs.empty()) {
        std::nth_element(listFrameMaxMs.begin(),
                         listFrameMaxMs.begin() + static_cast<long>(listFrameMaxMs.size() / 2),
                         listFrameMaxMs.end());
        state.counters["list_frame_max_median_ms"] = listFrameMaxMs[listFrameMaxMs.size() / 2];
      }
    }
    if (app->activeScreenController) app->activeScreenController->destroy();
    rt.stage().removeAllChildren();
    app.reset();
    brightleaf::clipcontrollers::flushReleased();
    UserData::resetInstance();
    platform::audio::setBackend(nullptr);
  }
  fs::remove_all(dir);
  platform::log::setStderr(true);
}
void BM_CornerChildPageFirstFrame(benchmark::State& state) {
  runChildPage(state, Open::Again);
}
void BM_CornerChildPageFirstVisit(benchmark::State& state) {
  runChildPage(state, Open::Visit);
}
void BM_CornerChildPageFirstVisitCold(benchmark::State& state) {
  runChildPage(state, Open::VisitCold);
}
BENCHMARK(BM_CornerChildPageFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CornerChildPageFirstVisit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CornerChildPageFirstVisitCold)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// One frame (update and render) of the home screen at 720 x 1280 while its panels and
// game items slide in: the player has points, a next game and a challenge, so every
// panel animates. The screen is opened afresh (outside the timing) as soon as the last
// item has come to rest, so every measured frame is one of the slide-in. Besides the
// mean, the counters give the median and the 90th percentile of single frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "brightleaf/AppMain.hpp"
#include "brightleaf/BrightleafApp.hpp"
#include "brightleaf/clipcontrollers/Deferred.hpp"
#include "brightleaf/clipcontrollers/HomeScreenController.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/RecordingBackend.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;
using brightleaf::BrightleafApp;
using brightleaf::data::UserData;

// The processor time of this thread: single frames measured without the noise of other programs.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_HomeScreenFrameWhileSlidingIn(benchmark::State& state) {
  platform::log::setStderr(false);
  std::string tmpl = (fs::temp_directory_path() / "bl_bench_home_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  {
    platform::headless::HeadlessRuntime rt{
        {.width = 720, .height = 1280, .frameRate = 60, .dataDir = dir.string(), .render = true}};
    platform::audio::setBackend(std::make_shared<platform::audio::RecordingBackend>());
    UserData::resetInstance();
    auto app = brightleaf::createApp();
    rt.stage().addChild(app);
    auto& ud = UserData::instance();
    auto& p = ud.createUserProfile("Benchmark Player", "Avatar03", 0, 45);
    for (auto& g : p.games) {
      if (g.unlockXP <= 45) g.plays = 1;
    }
    ud.getUnlockedGameIDs();
    ud.setNewChallenge();

    std::vector<double> frameMs;
    auto animating = [&app] {
      auto* home =
          dynamic_cast<brightleaf::clipcontrollers::HomeScreenController*>(app->activeScreenController.get());
      return home && home->list() && home->list()->tweens().size() > 0;
    };
    for (auto _ : state) {
      if (!animating()) {
        state.PauseTiming();
        app->displayScreen(BrightleafApp::HOME_SCREEN);
        brightleaf::clipcontrollers::flushReleased();
        state.ResumeTiming();
      }
      const double t0 = threadCpuMs();
      rt.frame();
      frameMs.push_back(threadCpuMs() - t0);
    }
    if (!frameMs.empty()) {
      std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() / 2),
                       frameMs.end());
      state.counters["frame_median_ms"] = frameMs[frameMs.size() / 2];
      std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() * 9 / 10),
                       frameMs.end());
      state.counters["frame_p90_ms"] = frameMs[frameMs.size() * 9 / 10];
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
BENCHMARK(BM_HomeScreenFrameWhileSlidingIn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

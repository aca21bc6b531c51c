// The profile store on the real file system: scoring a game with its durable
// save (fsync included), and opening a store of 20 profiles. Target: each <= 5 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/data/UserData.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace {

using brightleaf::data::UserData;
namespace fs = std::filesystem;

struct BenchStore {
  platform::Platform platform;
  std::string dir;

  BenchStore() {
    // Next to the build, on the same disk as a real data folder would be.
    std::string tmpl = (fs::current_path() / "bench_store_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    platform.setDataDir(dir);
    platform::Platform::setCurrent(&platform);
    platform::log::setMinLevel(platform::log::Level::Warn);
    platform::services::setAnalyticsClient(std::make_shared<platform::services::LocalAnalyticsClient>(dir));
    UserData u(UserData::defaultStorePath());
    for (int p = 0; p < 20; ++p) {
      platform.manualClock()->advance(1);
      u.createUserProfile("Player " + std::to_string(p), "Avatar01", 0);
      for (const char* g : {"game8", "game5", "game7"}) u.gameComplete(g, 900 + 37 * p, {});
      u.setNewChallenge();
    }
  }
  ~BenchStore() {
    platform::Platform::setCurrent(nullptr);
    fs::remove_all(dir);
  }
};

void BM_GameCompleteWithSave(benchmark::State& state) {
  BenchStore b;
  UserData u(UserData::defaultStorePath());
  u.setActiveProfile(u.getUserProfiles()[10].id);
  for (auto _ : state) {
    auto r = u.gameComplete("game8", 1100, {});
    benchmark::DoNotOptimize(r);
  }
  state.counters["storeBytes"] = static_cast<double>(fs::file_size(UserData::defaultStorePath()));
}
BENCHMARK(BM_GameCompleteWithSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenStore(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) {
    UserData u(UserData::defaultStorePath());
    benchmark::DoNotOptimize(u.checkForActiveProfile());
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

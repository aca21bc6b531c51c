// Sound bank figures: rendering the whole bank, and loading and caching every
// catalogued sound through the sound player (time and memory held).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "brightleaf/data/AudioData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "generated/build_config.hpp"
#include "platform/log/Log.hpp"

namespace {

using brightleaf::data::AudioData;
using cobalt::utils::Sounds;

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Loads every catalogued sound into a fresh player; returns the bytes of samples held.
double loadAll() {
  Sounds::resetSharedInstance();
  AudioData::installResolver();
  auto& sounds = Sounds::sharedInstance();
  double bytes = 0;
  for (const auto& [name, asset] : AudioData::classes()) {
    auto sound = sounds.load(name);
    if (!sound) continue;
    bytes += static_cast<double>(sound->pcm().samples.size() * sizeof(std::int16_t));
  }
  return bytes;
}

void BM_LoadAndCacheAllSounds(benchmark::State& state) {
  platform::log::setStderr(false);
  // Measured on the first run only: later runs reuse memory the allocator kept.
  static const double rssGrowth = [] {
    Sounds::resetSharedInstance();
    long before = residentBytes();
    loadAll();
    return static_cast<double>(residentBytes() - before);
  }();
  double bytes = loadAll();
  for (auto _ : state) benchmark::DoNotOptimize(bytes = loadAll());
  state.counters["sounds"] = static_cast<double>(AudioData::classes().size());
  state.counters["samples_MB"] = bytes / (1024.0 * 1024.0);
  state.counters["rss_growth_MB"] = rssGrowth / (1024.0 * 1024.0);
  Sounds::resetSharedInstance();
}
BENCHMARK(BM_LoadAndCacheAllSounds)->Unit(benchmark::kMillisecond);

void BM_GenerateBank(benchmark::State& state) {
  std::string build = std::string(build_config::kGeneratedDir) + "/..";
  std::string synth = build + "/tools/synth/bl_synth";
  std::string recipes = std::string(build_config::kSourceAssetDir) + "/sounds/recipes.txt";
  std::string out = (std::filesystem::temp_directory_path() / "bl_bench_bank").string();
  if (!std::filesystem::exists(synth)) {
    state.SkipWithError("bl_synth not built");
    return;
  }
  std::string cmd = "'" + synth + "' '" + recipes + "' '" + out + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("bl_synth failed");
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_GenerateBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

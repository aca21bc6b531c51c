// Loading the artwork library (every file under assets/art) must stay within 50 ms;
// making instances must be cheap since screens are rebuilt every time they are shown.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/art/ArtLibrary.hpp"
#include "platform/log/Log.hpp"

namespace {

const std::string kArtDir = std::string(BL_ASSET_DIR) + "/art";

void BM_LoadWholeLibrary(benchmark::State& state) {
  std::size_t symbols = 0;
  for (auto _ : state) {
    platform::art::ArtLibrary lib;
    lib.loadDirectory(kArtDir);
    symbols = lib.symbols().size();
    benchmark::DoNotOptimize(symbols);
  }
  state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_LoadWholeLibrary)->Unit(benchmark::kMillisecond);

void BM_CreateEverySymbol(benchmark::State& state) {
  platform::art::ArtLibrary lib;
  lib.loadDirectory(kArtDir);
  const auto names = lib.symbols();
  for (auto _ : state) {
    for (const auto& n : names) benchmark::DoNotOptimize(lib.create(n));
  }
  state.counters["symbols"] = static_cast<double>(names.size());
}
BENCHMARK(BM_CreateEverySymbol)->Unit(benchmark::kMicrosecond);

void BM_StepThroughIconFrames(benchmark::State& state) {
  platform::art::ArtLibrary lib;
  lib.loadDirectory(kArtDir);
  auto icon = lib.create("GameIconClip");
  for (auto _ : state) {
    for (int f = 1; f <= icon->totalFrames(); ++f) icon->gotoAndStop(f);
  }
}
BENCHMARK(BM_StepThroughIconFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

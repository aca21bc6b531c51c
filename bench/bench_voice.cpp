// Voice bank figures: speaking the whole bank (what it adds to a clean build), the
// first load of one recording (what a screen pays when it first reads a text, since
// nothing is loaded at start-up), and loading every recording.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "brightleaf/data/VoiceData.hpp"
#include "generated/build_config.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/log/Log.hpp"

namespace {

using brightleaf::data::VoiceData;

void BM_VoiceFirstLoadOfOneRecording(benchmark::State& state) {
  platform::log::setStderr(false);
  // Argument 0 picks the first key and any other value the second, so the two registered runs,
  // Arg(0) and Arg(1), each time one recording.
  const std::string key = state.range(0) == 0 ? "game8.page1" : "game9.instructions";
  for (auto _ : state) benchmark::DoNotOptimize(VoiceData::create(key));
  state.SetLabel(key);
}
BENCHMARK(BM_VoiceFirstLoadOfOneRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VoiceLoadEveryRecording(benchmark::State& state) {
  platform::log::setStderr(false);
  platform::art::ArtLibrary art;
  art.loadDirectory(std::string(build_config::kSourceAssetDir) + "/art");
  // The list of lines is made from the loaded art, so the art must be read first; both steps stay
  // outside the timed loop.
  const auto lines = VoiceData::lines(art);
  // One iteration is a pass over the whole list, so the reported time is for all recordings
  // together; divide it by the "recordings" counter for the mean of one.
  for (auto _ : state)
    for (const auto& l : lines) benchmark::DoNotOptimize(VoiceData::create(l.key));
  state.counters["recordings"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_VoiceLoadEveryRecording)->Unit(benchmark::kMillisecond);

void BM_SpeakVoiceBank(benchmark::State& state) {
  const std::string build = std::string(build_config::kGeneratedDir) + "/..";
  const std::string tool = build + "/tools/voice/bl_voice";
  const std::string assets = build_config::kSourceAssetDir;
  const std::string out = (std::filesystem::temp_directory_path() / "bl_bench_voice").string();
  if (!std::filesystem::exists(tool)) {
    state.SkipWithError("bl_voice not built");
    return;
  }
  // The single quotes keep a path with spaces as one shell argument. Only standard output is
  // discarded, so the tool's error messages still show.
  const std::string cmd = "'" + tool + "' --art '" + assets + "/art' --settings '" + assets +
                          "/voice/voice.txt' --spoken '" + assets + "/voice/spoken.txt' --recorded '" +
                          assets + "/voice' --out '" + out + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("bl_voice failed");
  std::filesystem::remove_all(out);
}
// The work runs in a child process, whose CPU time is not counted as this thread's, hence
// wall-clock time. The count is fixed at five runs.
BENCHMARK(BM_SpeakVoiceBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

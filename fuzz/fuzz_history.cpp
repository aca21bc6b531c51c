// Feeds arbitrary bytes to the play history as its file, then uses it the way
// the app does: trimmed to the known profiles, a play appended, the corner's
// figures and the CSV export made. Whatever the bytes, nothing may crash, and
// the file written back must read again as plays only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/Progress.hpp"
#include "fuzz_platform.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

const std::string kPath = "/data/BrightleafPlayHistory.jsonl";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzPlatform();
  using brightleaf::data::PlayHistory;
  platform::store::MemoryFileOps fs;
  fs.putDurable(kPath, std::string(reinterpret_cast<const char*>(data), size));
  bool writable = false;
  {
    PlayHistory h(kPath, &fs, true);
    brightleaf::data::ProfileRecord child;
    child.id = "p";
    child.displayName = "Ann";
    brightleaf::data::childProgress(child, h.figuresOf("p"), 1773576000000LL);
    brightleaf::data::historyCsv(child, h.plays());
    h.keepOnly({"p", "q"});
    brightleaf::data::PlayRecord play;
    play.profileID = "p";
    play.gameID = "game8";
    play.timeMs = 1773576000000LL;
    play.score = 1100;
    play.seconds = 61.5;
    h.append(play);
    if (h.playsOf("p").size() > PlayHistory::MAX_PLAYS_PER_PROFILE) std::abort();
    writable = h.writable();
  }
  const auto written = fs.contents(kPath);
  if (!writable) return 0;  // left as it was, never written
  if (!written) std::abort();
  // A file the history wrote holds plays only, each on its own line.
  for (std::size_t pos = 0; pos < written->size();) {
    const std::size_t end = written->find('\n', pos);
    if (end == std::string::npos) std::abort();
    if (!PlayHistory::fromLine(written->substr(pos, end - pos))) std::abort();
    pos = end + 1;
  }
  return 0;
}

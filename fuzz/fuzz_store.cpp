// Feeds arbitrary bytes to the profile store as its file, then uses and saves
// the store the way the app does. Whatever the bytes, nothing may crash and
// the file written back must parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "brightleaf/data/UserData.hpp"
#include "fuzz_platform.hpp"
#include "platform/core/Platform.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

const std::string kPath = "/data/BrightleafProfilesData.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzPlatform().random().reseed(size);
  platform::store::MemoryFileOps fs;
  fs.putDurable(kPath, std::string(reinterpret_cast<const char*>(data), size));
  {
    brightleaf::data::UserData u(kPath, &fs);
    if (u.checkForActiveProfile()) {
      u.getGames();
      u.getNextGameToUnlock();
      u.getGame("game8");
      u.getDifficulty("game5");
      u.hasPlayed("game8");
      if (u.checkNewChallengeNeeded()) u.setNewChallenge();
      brightleaf::data::StatRecord stat{std::string("radiridir30Correct"), "", std::string("Correct answers"),
                                        std::string("31")};
      u.gameComplete("game8", 1300, {stat});
      u.getUnlockedGameIDs();
      u.deleteActiveProfile();
    }
    u.createUserProfile("Fuzz", "Avatar02", 0);
    u.getSoundEnabled();
  }
  auto written = fs.contents(kPath);
  if (written && nlohmann::ordered_json::parse(*written, nullptr, false).is_discarded()) std::abort();
  return 0;
}

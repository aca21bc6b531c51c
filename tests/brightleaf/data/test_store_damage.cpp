/*
 * Damages a saved profile store in memory and checks that loading it loses nothing silently.
 * savedStore() makes a healthy file, tryDamaged() opens a damaged copy and saves over it, and the
 * outcome passes if the damaged bytes survive under another name or if their content, as parsed,
 * is still in the new file. The repair tests then damage chosen records and check both what
 * UserData reads back and that the damaged file was kept. The copies are compared byte for byte,
 * because one made after a repair would no longer hold the evidence.
 */
#include <algorithm>

#include "DataFixture.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

using bltest::Json;
using brightleaf::data::StatRecord;
using brightleaf::data::UserData;
using platform::store::MemoryFileOps;

const std::string kPath = "/data/BrightleafProfilesData.json";

// The damage is split into shards, one test each, so that they run side by side.
constexpr int kShards = 8;
class StoreDamage : public bltest::DataFixture, public ::testing::WithParamInterface<int> {};
class StoreDamageRepair : public bltest::DataFixture {};

// Everything `before` held is still in `after` (lists may have grown).
bool keeps(const Json& before, const Json& after) {
  if (before.is_object()) {
    if (!after.is_object()) return false;
    // A key missing from the new file fails at once, while keys that only the new file has are
    // ignored, so fields added by a save do not count as loss.
    for (auto it = before.begin(); it != before.end(); ++it)
      if (!after.contains(it.key()) || !keeps(it.value(), after[it.key()])) return false;
    return true;
  }
  if (before.is_array()) {
    // The old list must be a prefix of the new one: [1,2] is kept in [1,2,3] but not in [1] or
    // [2,1,3]. This lets the profile that tryDamaged() appends pass.
    if (!after.is_array() || after.size() < before.size()) return false;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (!keeps(before[i], after[i])) return false;
    return true;
  }
  return before == after;
}

std::string savedStore() {
  MemoryFileOps fs;
  UserData u(kPath, &fs);
  for (int p = 0; p < 2; ++p) {
    u.createUserProfile("Player " + std::to_string(p), "Avatar0" + std::to_string(p + 1), 0);
    u.gameComplete("game8", 1200 + p, {});
    u.gameComplete("game5", 300,
                   {StatRecord{std::string("redodedarado30Correct"), "", std::string("Words"), 4.0}});
    u.setNewChallenge();
    u.setActiveProfile(u.getActiveUserProfile()->id);
  }
  return *fs.contents(kPath);
}

// Opens a damaged store, uses it, and saves over it. Returns why the outcome is acceptable, or "".
std::string tryDamaged(const std::string& bytes) {
  MemoryFileOps fs;
  fs.putDurable(kPath, bytes);
  {
    UserData u(kPath, &fs);
    if (u.checkForActiveProfile()) {
      u.getNextGameToUnlock();
    }
    u.createUserProfile("New", "Avatar01", 0);
  }
  for (const std::string& name : fs.names())
    if (name != kPath && fs.contents(name) == bytes) return "kept aside";
  // The comparison starts from the damaged bytes, not from the healthy store: a digit flipped from
  // 8 to 9 is still valid JSON, and it passes if the 9 is what the new file holds.
  auto before = Json::parse(bytes, nullptr, false);
  if (before.is_discarded()) return "";
  auto after = Json::parse(*fs.contents(kPath), nullptr, false);
  // Creating the profile "New" makes it the active one, so the active ID changes even when the
  // load went well. The version is left out of the comparison too.
  before.erase("version");
  before.erase("activeUserProfileID");
  return keeps(before, after) ? "read as it is" : "";
}

TEST_P(StoreDamage, EveryTruncationAndBitFlipLoadsAndNothingIsSilentlyOverwritten) {
  const std::size_t shard = static_cast<std::size_t>(GetParam());
  const std::string good = savedStore();
  // The bounds also limit the work: at 4000 bytes there are 4000 truncations and 32000 bit flips,
  // which is 4500 cases for each shard.
  ASSERT_GT(good.size(), 3500u);
  ASSERT_LT(good.size(), 6000u);
  int kept = 0, readAsIs = 0, lost = 0;
  auto check = [&](const std::string& bytes, const std::string& what) {
    std::string how = tryDamaged(bytes);
    if (how == "kept aside")
      ++kept;
    else if (how == "read as it is")
      ++readAsIs;
    else {
      ++lost;
      ADD_FAILURE() << what;
    }
  };
  // Stepping by kShards from the shard's own number gives shard 3 the lengths 3, 11, 19 and so on.
  // Together the eight shards cover each length once, from 0 to one byte short of the whole.
  for (std::size_t n = shard; n < good.size(); n += kShards)
    check(good.substr(0, n), "truncated to " + std::to_string(n));
  for (std::size_t i = shard; i < good.size(); i += kShards) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string b = good;
      b[i] = static_cast<char>(b[i] ^ (1 << bit));
      check(b, "bit " + std::to_string(bit) + " of byte " + std::to_string(i));
      // The 21st loss ends the shard, so a broadly broken loader does not flood the output. The
      // summary below is then not printed.
      if (lost > 20) return;
    }
  }
  std::printf(
      "damaged stores of %zu bytes, shard %zu of %d: %d kept aside, %d still valid and kept in full\n",
      good.size(), shard + 1, kShards, kept, readAsIs);
}

INSTANTIATE_TEST_SUITE_P(Shards, StoreDamage, ::testing::Range(0, kShards));

}  // namespace

namespace {

// A game's number and threshold are the game table's, whatever the record says; the child's own
// progress in the record is kept, and the damaged file is kept aside before the repair is saved.
TEST_F(StoreDamageRepair, AGamesNumberAndThresholdComeFromTheTableNotTheRecord) {
  struct Case {
    const char* what;
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {"a number of the wrong type", R"("number":8,)", R"("number":"8",)"},
      {"a number of -1", R"("number":8,)", R"("number":-1,)"},
      {"another game's number", R"("number":8,)", R"("number":5,)"},
      {"a flipped bit in the key", R"("number":8,)", R"("numbe2":8,)"},
      {"a threshold out of reach", R"("unlockXP":0,)", R"("unlockXP":99999,)"},
  };
  const std::string good = [] {
    MemoryFileOps fs;
    UserData u(kPath, &fs);
    u.createUserProfile("Ann", "Avatar01", 0);
    u.gameComplete("game8", 1200, {});
    // Parsing and dumping again gives compact text with no space after a colon, which the search
    // strings in the cases rely on.
    return Json::parse(*fs.contents(kPath)).dump();
  }();
  // game8's record as saved, so each case damages that one record only.
  const std::size_t at = good.find(R"("id":"game8")");
  ASSERT_NE(at, std::string::npos);
  for (const Case& c : cases) {
    std::string bytes = good;
    const std::size_t f = bytes.find(c.from, at);
    // If the saved form changed and the text were not found, the store would stay undamaged and
    // the case would test nothing.
    ASSERT_NE(f, std::string::npos) << c.what;
    bytes.replace(f, c.from.size(), c.to);
    MemoryFileOps fs;
    fs.putDurable(kPath, bytes);
    {
      UserData u(kPath, &fs);
      ASSERT_TRUE(u.checkForActiveProfile()) << c.what;
      const auto game = u.getGame("game8");
      ASSERT_TRUE(game) << c.what;
      EXPECT_EQ(game->number, 8) << c.what;
      EXPECT_TRUE(game->unlocked) << c.what;
      EXPECT_EQ(game->unlockXP, 0) << c.what;
      EXPECT_EQ(game->plays, 1) << c.what << ": the child's progress stays";
      EXPECT_EQ(game->bestScore, 1200) << c.what;
      u.setActiveProfile(u.getActiveUserProfile()->id);  // a save
    }
    const Json saved = Json::parse(*fs.contents(kPath));
    for (const Json& g : saved["userProfiles"][0]["games"]) {
      if (g["id"] == "game8") {
        EXPECT_EQ(g["number"], 8) << c.what << ": repaired in the file";
      }
    }
    bool keptAside = false;
    for (const std::string& n : fs.names()) keptAside = keptAside || fs.contents(n) == bytes;
    EXPECT_TRUE(keptAside) << c.what;
  }
}

}  // namespace

namespace {

// A profile with many records of the same games (a store of 99,000 records took 24 s to start,
// one home button per record): the first record of each game is read, the file kept aside.
TEST_F(StoreDamageRepair, ASecondRecordOfTheSameGameIsDamageAndReadOnce) {
  MemoryFileOps fs;
  {
    UserData u(kPath, &fs);
    u.createUserProfile("Ann", "Avatar01", 0);
    u.gameComplete("game8", 1200, {});
  }
  Json store = Json::parse(*fs.contents(kPath));
  Json& games = store["userProfiles"][0]["games"];
  // Copied by value, because appending to games while walking over it would invalidate the
  // iteration. With the nine games of a new profile, 50 copies make 459 records.
  const Json first = games;
  for (int copy = 0; copy < 50; ++copy)
    for (const Json& g : first) games.push_back(g);
  const std::string bytes = store.dump();
  fs.putDurable(kPath, bytes);
  UserData u(kPath, &fs);
  ASSERT_TRUE(u.checkForActiveProfile());
  std::vector<std::string> ids;
  for (const auto& g : u.getGames()) ids.push_back(g.id);
  std::vector<std::string> once = ids;
  std::sort(once.begin(), once.end());
  once.erase(std::unique(once.begin(), once.end()), once.end());
  EXPECT_EQ(ids.size(), once.size()) << "one home button per game";
  EXPECT_EQ(ids.size(), first.size());
  EXPECT_EQ(u.getGame("game8")->bestScore, 1200);
  bool keptAside = false;
  for (const std::string& n : fs.names()) keptAside = keptAside || fs.contents(n) == bytes;
  EXPECT_TRUE(keptAside);
}

}  // namespace

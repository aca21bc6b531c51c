// Every game's facts come from its descriptor: the default game table, the game
// texts, the challenges, the sound catalogue and the art contract. A throw-away
// game registered the way the real games are shows the recipe of docs/games.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "brightleaf/ArtContract.hpp"
#include "brightleaf/data/AudioData.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::data::ChallengeData;
using brightleaf::data::GameDescriptor;
using brightleaf::data::GameRegistry;
using brightleaf::data::UserData;

std::vector<std::string> ids(const std::vector<brightleaf::data::GameRecord>& table) {
  std::vector<std::string> out;
  for (const auto& g : table) out.push_back(g.id);
  return out;
}

TEST(GameDescriptors, EveryGameHasOneAndTheTablesFollowThem) {
  GameRegistry r;
  brightleaf::data::addBuiltInGames(r);
  ASSERT_EQ(r.games().size(), 11u);
  for (int n = 1; n <= 11; ++n) {
    const GameDescriptor* d = r.find(n);
    ASSERT_TRUE(d) << n;
    EXPECT_EQ(d->id, "game" + std::to_string(n));
    EXPECT_EQ(r.find(d->id), d);
    EXPECT_FALSE(d->title.empty()) << n;
    EXPECT_FALSE(d->instructions.empty()) << n;
    EXPECT_FALSE(d->statLabels.empty()) << n;
    EXPECT_EQ(d->sceneSymbol, "Game" + std::to_string(n) + "Clip");
  }
  // The order of the default table is the one stored profiles were made with.
  EXPECT_EQ(ids(r.defaultGameTable()), (std::vector<std::string>{"game8", "game5", "game7", "game4", "game3",
                                                                 "game6", "game9", "game10", "game11"}));
  const auto challenges = r.challenges();
  ASSERT_EQ(challenges.size(), 18u);
  for (const ChallengeData& c : challenges) EXPECT_TRUE(r.find(c.gameID())) << c.id();
  // Every sound a game brings is in the catalogue, which holds 155 names in all.
  for (const std::string& name : r.soundNames())
    EXPECT_TRUE(brightleaf::data::AudioData::classes().count(name));
  EXPECT_EQ(brightleaf::data::AudioData::classes().size(), 155u);
  // Games 1 and 2 show instruction pages of their own.
  EXPECT_EQ(r.find(1)->instructionsSymbol, "Game1InstructionsClip");
  EXPECT_EQ(r.find(2)->instructionsSymbol, "Game2InstructionsClip");
}

// A store written before the game tables moved into the descriptors reads back and
// is written again byte for byte.
TEST(GameDescriptors, AStoreWrittenByAnEarlierBuildSavesBackByteForByte) {
  namespace fs = std::filesystem;
  const fs::path original = fs::path(BL_TEST_FIXTURES) / "store" / "BrightleafProfilesData.json";
  std::string tmpl = (fs::temp_directory_path() / "bl_store_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  const fs::path copy = dir / "BrightleafProfilesData.json";
  fs::copy_file(original, copy);
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  {
    platform::Platform plat;
    platform::ScopedPlatform scope(plat);
    UserData u(copy.string());
    ASSERT_TRUE(u.checkForActiveProfile());
    ASSERT_EQ(u.getUserProfiles().size(), 2u);
    EXPECT_EQ(u.getGames().size(), 9u);
    u.setActiveProfile(u.getActiveUserProfile()->id);  // writes the whole store again
  }
  EXPECT_EQ(read(copy), read(original));
  fs::remove_all(dir);
}

// The throw-away game of the recipe: a class, a descriptor, one registration.
class ThrowAwayGame : public bltest::TestGame {
 public:
  using TestGame::TestGame;
  std::vector<brightleaf::data::StatRecord> getStats() override {
    brightleaf::data::StatRecord s;
    s.name = "Pebbles counted";
    s.challengeID = "pebbles10";
    s.value = 10.0;
    return {s};
  }
};

GameDescriptor throwAwayDescriptor() {
  return GameDescriptor{
      .number = 12,
      .id = "game12",
      .title = "Pebble Count",
      .instructions = "Count the pebbles.",
      .forGrownUps = "Counting: the child counts pebbles.",
      .tablePlace = 9,
      .unlocked = true,
      .unlockXP = 0,
      .challenges = {{"pebbles10", ChallengeData::TYPE_STAT_MINIMUM, "Count 10 pebbles", 10}},
      .statLabels = {"Pebbles counted"},
      .sceneSymbol = "Game12Clip",
      .instructionsSymbol = "Game12InstructionsClip",
      .sounds = {},
      .make = brightleaf::data::makeGame<ThrowAwayGame>,
  };
}

class ThrowAwayGameTest : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::data::clearGameOverrides();
    brightleaf::data::registry().add(throwAwayDescriptor());
  }
  void TearDown() override {
    brightleaf::data::registry().remove(12);
    GameFixture::TearDown();
  }
};

TEST_F(ThrowAwayGameTest, TheTablesTextsChallengesAndArtContractPickItUp) {
  const auto table = UserData::defaultGameTable();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table.back().id, "game12");
  EXPECT_TRUE(table.back().unlocked);
  ASSERT_TRUE(UserData::gameText("game12"));
  EXPECT_EQ(UserData::gameText("game12")->title, "Pebble Count");
  const auto challenges = UserData::challengesList();
  ASSERT_EQ(challenges.size(), 19u);
  EXPECT_EQ(challenges.back().id(), "pebbles10");
  EXPECT_EQ(challenges.back().gameID(), "game12");
  EXPECT_EQ(brightleaf::data::instructionsSymbol(12), "Game12InstructionsClip");
  const auto contract = bltest::loadContract();
  ASSERT_TRUE(contract["symbols"].contains("Game12Clip"));
  EXPECT_TRUE(contract["symbols"]["Game12Clip"]["drawn"].get<bool>());
  EXPECT_TRUE(contract["symbols"].contains("Game12InstructionsClip"));
}

TEST_F(ThrowAwayGameTest, ANewProfileHasItAndItsClassPlaysIt) {
  start();
  auto v = UserData::instance().getGame("game12");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->title, "Pebble Count");
  EXPECT_EQ(v->instructions, "Count the pebbles.");
  auto* gs = showGame("game12", true);
  ASSERT_TRUE(gs);
  auto* g = dynamic_cast<ThrowAwayGame*>(gs->game.get());
  ASSERT_TRUE(g) << "the registered class plays number 12";
  UserData::instance().gameComplete("game12", 100, g->getStats());
  EXPECT_EQ(UserData::instance().getGame("game12")->plays, 1);
}

// The games that have a class name their stats as their descriptors say.
class GameDescriptorStats : public bltest::GameFixture {};

TEST_F(GameDescriptorStats, TheGamesNameTheirStatsAsDeclared) {
  brightleaf::data::clearGameOverrides();
  start();
  for (const GameDescriptor& d : brightleaf::data::registry().games()) {
    if (!d.make) continue;
    // Games outside the default table are switched on for the child first.
    if (d.tablePlace == GameDescriptor::NOT_LISTED)
      UserData::instance().setExtraGameEnabled(UserData::instance().getActiveUserProfile()->id, d.id, true);
    auto* gs = showGame(d.id, true);
    ASSERT_TRUE(gs && gs->game) << d.id;
    std::vector<std::string> names;
    for (const auto& s : gs->game->getStats())
      if (s.name) names.push_back(*s.name);
    EXPECT_EQ(names, d.statLabels) << d.id;
  }
}

}  // namespace

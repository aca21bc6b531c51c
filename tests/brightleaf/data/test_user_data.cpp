/*
 * Runs UserData through the life of a profile store: first launch, profiles, scoring, unlocking,
 * extra games, updates from older stores, and damaged or unsaved files. The tests act on the
 * object and, where it matters, parse the written file again, so that a value held only in memory
 * does not pass for a stored one. A new profile becomes the active one, and game calls that take
 * no profile id work on that one, so the order of creation matters. A store that cannot be read is
 * set aside under a .damaged- name, and one with a faulty field under a .kept- name.
 */
#include <cstdio>
#include <functional>

#include "DataFixture.hpp"
#include "platform/store/MemoryFileOps.hpp"

namespace {

using bltest::Json;
using brightleaf::data::GameView;
using brightleaf::data::StatRecord;
using brightleaf::data::UserData;

class UserDataTest : public bltest::DataFixture {};

// Lists keys in iteration order, so the tests that use it check the order of the fields as well as
// their presence.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

TEST_F(UserDataTest, FirstLaunchWritesTheDefaultsAndNoMigration) {
  auto u = open();
  Json s = stored();
  EXPECT_EQ(keysOf(s),
            (std::vector<std::string>{"version", "soundEnabled", "activeUserProfileID", "userProfiles"}));
  EXPECT_EQ(s["version"], brightleaf::appVersion());
  EXPECT_EQ(s["soundEnabled"], true);
  EXPECT_EQ(s["activeUserProfileID"], "");
  EXPECT_EQ(s["userProfiles"], Json::array());
  EXPECT_EQ(u->newGameID(), "");
  EXPECT_FALSE(u->checkForActiveProfile());
  u->createUserProfile("Ann", "Avatar01", 0);
  EXPECT_TRUE(filesLike(".tmp-").empty());  // every save renames its temporary file away
}

TEST_F(UserDataTest, NewProfileIsBuiltStoredAndActive) {
  auto u = open();
  auto& p = u->createUserProfile("Ann", "Avatar03", 0);
  EXPECT_EQ(p.id, "user_" + std::to_string(kEpoch));
  EXPECT_EQ(u->getActiveUserProfile()->id, p.id);

  Json s = stored();
  EXPECT_EQ(s["activeUserProfileID"], p.id);
  const Json& rec = s["userProfiles"][0];
  EXPECT_EQ(keysOf(rec), (std::vector<std::string>{"id", "displayName", "avatar", "grade", "xp",
                                                   "xpLastUnlock", "score", "games", "activeChallenge"}));
  EXPECT_EQ(rec["avatar"], "Avatar03");
  EXPECT_EQ(rec["xp"], 0);
  EXPECT_EQ(rec["score"], 0);
  EXPECT_EQ(rec["activeChallenge"], Json::parse(R"({"date":"","id":"","completed":false})"));
  std::vector<std::string> ids;
  for (const Json& g : rec["games"]) ids.push_back(g["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"game8", "game5", "game7", "game4", "game3", "game6", "game9",
                                           "game10", "game11"}));
  EXPECT_EQ(keysOf(rec["games"][0]),
            (std::vector<std::string>{"id", "enabled", "number", "unlocked", "unlockXP", "plays", "bestScore",
                                      "difficulty", "medal"}));

  // A second profile within the same millisecond still gets an id of its own.
  auto& q = u->createUserProfile("Ben", "Avatar01", 0);
  // The first id is read again from the list instead of through p, so the check does not depend on
  // that reference staying valid after a second profile is added.
  EXPECT_NE(q.id, u->getUserProfiles()[0].id);

  // The next launch reopens the active profile.
  u.reset();
  auto again = open();
  ASSERT_TRUE(again->checkForActiveProfile());
  EXPECT_EQ(again->getActiveUserProfile()->displayName, "Ben");
}

TEST_F(UserDataTest, GamesAreListedByUnlockThreshold) {
  auto u = open();
  u->createUserProfile("Ann", "Avatar01", 0);
  std::vector<std::pair<std::string, int>> got;
  for (const GameView& v : u->getGames()) got.emplace_back(v.title, v.unlockXP);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Radiridir", 0},
                                                           {"Redodedarado", 0},
                                                           {"Vuviro Varu", 30},
                                                           {"Zoz Aruza Rore", 120},
                                                           {"Davevi Riz Arodiv", 250},
                                                           {"Dedi Zazudeve", 450},
                                                           {"Zedozuv", 650},
                                                           {"Ruzo'z Iza Doroza", 850},
                                                           {"Vuzeva Dezi", 1050}}));
  auto v = u->getGame("game3");
  ASSERT_TRUE(v);
  // The bytes E2 80 99 are the UTF-8 form of the curly apostrophe, while the "o'z" in the title
  // above is a plain one. The texts must match byte for byte.
  EXPECT_EQ(
      v->instructions,
      "Remember where the boy jumps, then tap on the same shapes to follow him.\n\nHe gets further ahead, so "
      "remember where he\xE2\x80\x99s been!");
  EXPECT_EQ(v->bronze, 1000);
  EXPECT_EQ(v->silver, 1125);
  EXPECT_EQ(v->gold, 1250);
  v->bestScore = 999;  // a copy
  EXPECT_EQ(u->getGame("game3")->bestScore, 0);
  // A new profile has no record of game1, so the lookup comes back empty and the difficulty is -1,
  // which cannot be confused with the lowest real difficulty, 0.
  EXPECT_FALSE(u->getGame("game1"));
  EXPECT_EQ(u->getDifficulty("game1"), -1);
}

TEST_F(UserDataTest, DifficultyStaysWithinZeroAndThirteen) {
  auto u = open();
  u->createUserProfile("Ann", "Avatar01", 0);
  u->decreaseDifficulty("game8");
  EXPECT_EQ(u->getDifficulty("game8"), 0);
  // Twenty steps overshoot the limit on purpose, so the value has to stop at 13. The play of 1300
  // that follows earns gold, which would otherwise raise the difficulty by one, so the same limit
  // has to hold on that path too.
  for (int i = 0; i < 20; ++i) u->increaseDifficulty("game8");
  EXPECT_EQ(u->getDifficulty("game8"), 13);
  u->gameComplete("game8", 1300, {});
  EXPECT_EQ(u->getDifficulty("game8"), 13);
  u->increaseDifficulty("game1");  // not in the profile: nothing happens
  EXPECT_EQ(u->getDifficulty("game1"), -1);
}

// One play and what must be true after it. gameMedal and scoreXP belong to this play alone, while
// bestMedal, best, difficulty and totalXP carry over from the plays before it in the sequence.
struct Play {
  int score;
  std::string gameMedal, bestMedal;
  int best;
  bool newBest;
  int baseXP, scoreXP, difficulty, totalXP;
};

// Each row plays on from the row before, in one game of one profile.
TEST_F(UserDataTest, ScoringSequencesKeepTheBestMedalAndCountBrainPoints) {
  // The brain points in the rows fit 5 for a play, or 15 with a new best, plus one for each full
  // 250 of score up to 10. So 1100 gives 5 + 4 and takes 10 to 19, then 1400 gives 15 + 5 and
  // reaches 39; 100000 still gives only 10 for its score. The first play is not a new best, and
  // neither is 10 after a best of 0. Difficulty rises by one with a medal of any colour and stays
  // put without one, as 999 shows.
  const std::vector<std::vector<Play>> sequences = {
      {{1250, "gold", "gold", 1250, false, 5, 5, 1, 10},
       {1100, "bronze", "gold", 1250, false, 5, 4, 2, 19},
       {1400, "gold", "gold", 1400, true, 15, 5, 3, 39}},
      {{1125, "silver", "silver", 1125, false, 5, 4, 1, 9},
       {1000, "bronze", "silver", 1125, false, 5, 4, 2, 18},
       {999, "", "silver", 1125, false, 5, 3, 2, 26},
       {1300, "gold", "gold", 1300, true, 15, 5, 3, 46}},
      {{249, "", "", 249, false, 5, 0, 0, 5},
       {2500, "gold", "gold", 2500, true, 15, 10, 1, 30},
       {100000, "gold", "gold", 100000, true, 15, 10, 2, 55}},
      {{0, "", "", 0, false, 5, 0, 0, 5}, {10, "", "", 10, false, 5, 0, 0, 10}},
  };
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    // Each sequence gets a file of its own, so no score, medal or difficulty leaks in from the
    // sequence before.
    auto u = std::make_unique<UserData>(storePath() + std::to_string(s));
    u->createUserProfile("Ann", "Avatar01", 0);
    int total = 0;
    for (const Play& p : sequences[s]) {
      SCOPED_TRACE(testing::Message() << "sequence " << s << " score " << p.score);
      total += p.score;
      auto r = u->gameComplete("game8", p.score, {});
      EXPECT_EQ(r.gameScore(), p.score);
      EXPECT_EQ(r.gameMedal(), p.gameMedal);
      EXPECT_EQ(r.bestMedal(), p.bestMedal);
      EXPECT_EQ(r.bestScore(), p.best);
      EXPECT_EQ(r.isNewBest(), p.newBest);
      EXPECT_EQ(r.baseXP(), p.baseXP);
      EXPECT_EQ(r.scoreXP(), p.scoreXP);
      EXPECT_EQ(r.totalXP(), p.totalXP);
      EXPECT_EQ(r.totalScore(), total);
      EXPECT_EQ(u->getDifficulty("game8"), p.difficulty);
      EXPECT_FALSE(r.completedChallenge());
    }
    // Everything reached the file.
    Json g = Json::parse(fileText(storePath() + std::to_string(s)))["userProfiles"][0]["games"][0];
    EXPECT_EQ(g["plays"], sequences[s].size());
    EXPECT_EQ(g["medal"], sequences[s].back().bestMedal);
  }
}

TEST_F(UserDataTest, FinishedGameIsReportedWithItsTitle) {
  auto u = open();
  u->createUserProfile("Ann", "Avatar01", 0);
  u->gameComplete("game8", 600, {});
  ASSERT_EQ(eventNames(), (std::vector<std::string>{"game_completed", "game_completed_Radiridir"}));
  Json params = records("event")[1]["params"];
  // A score of 600 earns 5 for the play and 2 for its two full 250s, which makes the 7 brain
  // points. The second event carries the title in its name, and its parameters are the ones
  // checked.
  EXPECT_EQ(params, Json::parse(R"({"game":"Radiridir","score":600,"newBestScore":false,"brainPointsEarned":7,
                                   "totalPlays":1,"currentChallenge":"","challengeCompleted":false})"));
}

TEST_F(UserDataTest, ReachingAThresholdUnlocksThatGameOnce) {
  auto u = open();
  // The last argument is the starting XP. From 25, a play of 1250 adds 5 + 5 and reaches 35, which
  // passes game7's threshold of 30 but stays short of game4's 120.
  u->createUserProfile("Ann", "Avatar01", 0, 25);
  auto r = u->gameComplete("game8", 1250, {});
  EXPECT_EQ(r.totalXP(), 35);
  EXPECT_EQ(r.unlockedGames(), (std::vector<std::string>{"game7"}));
  auto unlocks = records("event");
  // The unlock is reported ahead of the game_completed events of the same play, so it is the first
  // record.
  ASSERT_EQ(unlocks.front()["name"], "unlocked_game");
  EXPECT_EQ(unlocks.front()["params"]["game"], "Vuviro Varu");
  EXPECT_TRUE(stored()["userProfiles"][0]["games"][2]["unlocked"].get<bool>());
  EXPECT_TRUE(u->getUnlockedGameIDs().empty());

  // A jump over several thresholds unlocks them all, in the profile's game order.
  auto& p = *u->getActiveUserProfile();
  // Setting xp directly raises it without unlocking anything, so the call has to find each game
  // that is reached but still locked: 120, 250 and 450 are within 500, and 650 is not.
  p.xp = 500;
  EXPECT_EQ(u->getUnlockedGameIDs(), (std::vector<std::string>{"game4", "game3", "game6"}));
}

TEST_F(UserDataTest, NextGameToUnlockAndProgress) {
  struct Case {
    int xp;
    std::vector<std::string> unlocked;  // besides the two open ones
    std::optional<std::string> next;
    int lastUnlockXP;
  };
  // The next game is the first locked one whose threshold is still above the XP, and lastUnlockXP
  // is the highest threshold among the unlocked games. At 130 game4 (120) is reached but locked,
  // so it counts for neither: the next is game3 and the last threshold stays game7's 30. The final
  // row has nothing left to unlock, so its lastUnlockXP is not compared.
  const std::vector<Case> cases = {
      {0, {}, "game7", 0},
      {30, {"game7"}, "game4", 30},
      {45, {"game7"}, "game4", 30},
      // Reached but not yet unlocked: never the next game, and not the last threshold.
      {130, {"game7"}, "game3", 30},
      {2000, {"game7", "game4", "game3", "game6", "game9", "game10", "game11"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xp);
    auto u = std::make_unique<UserData>(storePath() + std::to_string(c.xp));
    auto& p = u->createUserProfile("Ann", "Avatar01", 0, c.xp);
    for (auto& g : p.games)
      if (std::find(c.unlocked.begin(), c.unlocked.end(), g.id) != c.unlocked.end()) g.unlocked = true;
    auto next = u->getNextGameToUnlock();
    ASSERT_EQ(next.has_value(), c.next.has_value());
    if (!next) continue;
    EXPECT_EQ(next->id, *c.next);
    EXPECT_EQ(next->lastUnlockXP, c.lastUnlockXP);
  }
  auto u = open();
  u->createUserProfile("Ann", "Avatar01", 0, 45);
  u->getActiveUserProfile()->games[2].unlocked = true;
  auto next = u->getNextGameToUnlock();
  // Progress runs from the last unlocked threshold to the next one: with 45 XP between 30 and 120
  // it is 15 of 90. Measured from zero it would be 45 of 120.
  double progress = double(45 - *next->lastUnlockXP) / (next->unlockXP - *next->lastUnlockXP);
  EXPECT_DOUBLE_EQ(progress, 15.0 / 90.0);
}

TEST_F(UserDataTest, DeletingTheActiveProfileLeavesNoneActive) {
  auto u = open();
  u->createUserProfile("Ann", "Avatar01", 0);
  clock->advance(5);
  u->createUserProfile("Ben", "Avatar02", 0);
  // Ben was created last and is therefore the active profile, so he is the one removed. Ann stays
  // in the store but is not made active in his place.
  u->deleteActiveProfile();
  EXPECT_EQ(u->getActiveUserProfile(), nullptr);
  Json s = stored();
  EXPECT_EQ(s["activeUserProfileID"], "");
  ASSERT_EQ(s["userProfiles"].size(), 1u);
  EXPECT_EQ(s["userProfiles"][0]["displayName"], "Ann");
  u->deleteActiveProfile();  // nothing active: nothing removed
  EXPECT_EQ(stored()["userProfiles"].size(), 1u);
  u->setActiveProfile("nobody");
  EXPECT_EQ(u->getActiveUserProfile(), nullptr);
}

TEST_F(UserDataTest, SoundSwitchIsStoredAndPassedOn) {
  auto& sounds = cobalt::utils::Sounds::sharedInstance();
  auto u = open();
  EXPECT_TRUE(u->getSoundEnabled());
  u->setSoundEnabled(false);
  EXPECT_EQ(stored()["soundEnabled"], false);
  EXPECT_FALSE(sounds.soundsEnabled());
  u->setSoundEnabled(true);
  EXPECT_TRUE(sounds.soundsEnabled());
  u->setSoundEnabled(false);
  // A missing value reads as off.
  Json s = stored();
  // A missing key is not the same as a first launch: a new store starts with sound on, but an
  // existing store without the key reads as off.
  s.erase("soundEnabled");
  writeFile(storePath(), s.dump());
  EXPECT_FALSE(open()->getSoundEnabled());
}

TEST_F(UserDataTest, ResetKeepsTheVersionAndDebugClearStartsOver) {
  auto& u = UserData::instance();
  u.createUserProfile("Ann", "Avatar01", 0);
  // Here u is a reference to the shared object, so this is UserData's own reset, which empties the
  // stored profiles. On the pointers that open() returns, u.reset() destroys the object and leaves
  // the file alone.
  u.reset();
  Json s = stored();
  EXPECT_EQ(s["userProfiles"], Json::array());
  EXPECT_EQ(s["version"], brightleaf::appVersion());

  UserData::instance().createUserProfile("Ben", "Avatar01", 0);
  UserData::instance().debugClear();
  // The instance is fetched again after debugClear(), because a reference taken before it may no
  // longer refer to the live object.
  auto& fresh = UserData::instance();
  EXPECT_NE(&fresh, nullptr);
  EXPECT_TRUE(fresh.getUserProfiles().empty());
  EXPECT_EQ(stored()["version"], brightleaf::appVersion());
}

// A store written by an earlier version, with a field and a key this one does not know.
const char* kOldStore = R"({
  "version": "0.9.0",
  "soundEnabled": false,
  "activeUserProfileID": "user_1",
  "userProfiles": [{
    "id": "user_1", "displayName": "Ann", "avatar": "Avatar02", "grade": 2, "xp": 140, "xpLastUnlock": 0,
    "score": 9000, "games": [
      {"id": "game8", "enabled": true, "number": 8, "unlocked": true, "unlockXP": 0, "plays": 7,
       "bestScore": 1300, "difficulty": 5, "medal": "gold", "stars": 3},
      {"id": "game5", "enabled": false, "number": 5, "unlocked": true, "unlockXP": 0, "plays": 2,
       "bestScore": 400, "difficulty": 0, "medal": ""},
      {"id": "game7", "enabled": true, "number": 7, "unlocked": true, "unlockXP": 25, "plays": 1,
       "bestScore": 1100, "difficulty": 1, "medal": "bronze"},
      {"id": "game4", "enabled": true, "number": 4, "unlocked": true, "unlockXP": 120, "plays": 0,
       "bestScore": 0, "difficulty": 0, "medal": ""},
      {"id": "game3", "enabled": true, "number": 3, "unlocked": false, "unlockXP": 250, "plays": 0,
       "bestScore": 0, "difficulty": 0, "medal": ""},
      {"id": "game6", "enabled": true, "number": 6, "unlocked": false, "unlockXP": 450, "plays": 0,
       "bestScore": 0, "difficulty": 0, "medal": ""},
      {"id": "game9", "enabled": true, "number": 9, "unlocked": false, "unlockXP": 650, "plays": 0,
       "bestScore": 0, "difficulty": 0, "medal": ""},
      {"id": "game10", "enabled": true, "number": 10, "unlocked": false, "unlockXP": 850, "plays": 0,
       "bestScore": 0, "difficulty": 0, "medal": ""},
      {"id": "game2", "enabled": true, "number": 2, "unlocked": true, "unlockXP": 5, "plays": 4,
       "bestScore": 50, "difficulty": 0, "medal": ""}
    ]}],
  "futureKey": {"kept": true}
})";

TEST_F(UserDataTest, AnUpdateAppendsNewGamesAndKeepsProgress) {
  writeFile(storePath(), kOldStore);
  auto u = open();
  // The old store has a record for each default game except game11, so that one is appended and
  // reported as new. The nine stored records and the new one make the ten counted below.
  EXPECT_EQ(u->newGameID(), "game11");
  Json s = stored();
  EXPECT_EQ(s["version"], brightleaf::appVersion());
  EXPECT_EQ(s["futureKey"], Json::parse(R"({"kept":true})"));
  const Json& games = s["userProfiles"][0]["games"];
  ASSERT_EQ(games.size(), 10u);
  EXPECT_EQ(games[9]["id"], "game11");
  EXPECT_EQ(games[9]["plays"], 0);
  EXPECT_EQ(games[0]["plays"], 7);
  EXPECT_EQ(games[0]["medal"], "gold");
  EXPECT_EQ(games[0]["difficulty"], 5);
  EXPECT_EQ(games[0]["stars"], 3);
  EXPECT_EQ(games[1]["enabled"], true);  // from the table
  EXPECT_EQ(games[1]["plays"], 2);
  // The table raised this threshold from the stored 25 to 30. Only the number is refreshed: a game
  // the child has already opened stays open, whatever the new threshold is.
  EXPECT_EQ(games[2]["unlockXP"], 30);    // from the table
  EXPECT_EQ(games[2]["unlocked"], true);  // kept
  EXPECT_EQ(games[8]["id"], "game2");     // no row: left as it is
  EXPECT_EQ(games[8]["unlockXP"], 5);
  // The old profile has no challenge, and the update does not invent one.
  EXPECT_FALSE(s["userProfiles"][0].contains("activeChallenge"));
  EXPECT_EQ(s["soundEnabled"], false);
  u->clearNewGameFlag();
  EXPECT_EQ(u->newGameID(), "");

  // The same version again writes nothing.
  std::string before = fileText(storePath());
  auto again = open();
  EXPECT_EQ(again->newGameID(), "");
  EXPECT_EQ(fileText(storePath()), before);
}

TEST_F(UserDataTest, ProfilesWithoutAVersionAreMigratedNotWiped) {
  Json s = Json::parse(kOldStore);
  s.erase("version");
  writeFile(storePath(), s.dump());
  auto u = open();
  ASSERT_EQ(u->getUserProfiles().size(), 1u);
  EXPECT_EQ(stored()["userProfiles"][0]["score"], 9000);
}

TEST_F(UserDataTest, AWrongTypeReadsAsDefaultInThatRecordOnly) {
  Json s = Json::parse(kOldStore);
  s["version"] = brightleaf::appVersion();
  // Copied before the damage is done, so the second profile stays healthy and shows that a bad
  // value in one record does not spoil its neighbour. The current version is set above so that the
  // file is not rewritten as a migration.
  Json second = s["userProfiles"][0];
  second["id"] = "user_2";
  s["userProfiles"].push_back(second);
  s["userProfiles"][0]["xp"] = "lots";
  s["userProfiles"][0]["games"][0]["plays"] = true;
  std::string original = s.dump();
  writeFile(storePath(), original);
  auto u = open();
  auto& profiles = u->getUserProfiles();
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].xp, 0);
  // A stored true is not converted to 1; as a wrong type it reads as the default 0, while
  // bestScore in the same record keeps its 1300.
  EXPECT_EQ(profiles[0].games[0].plays, 0);
  EXPECT_EQ(profiles[0].games[0].bestScore, 1300);
  EXPECT_EQ(profiles[0].score, 9000);
  EXPECT_EQ(profiles[1].xp, 140);
  EXPECT_EQ(profiles[1].games[0].plays, 7);
  // The file as it was is kept before anything is written over it.
  auto kept = filesLike(".kept-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fileText(kept[0]), original);
}

TEST_F(UserDataTest, AFieldMissingFromARecordIsDamageAndTheFileIsKept) {
  // A flipped bit renames a field: the value would silently read as its default.
  struct Case {
    const char* what;
    std::function<void(Json&)> damage;
  };
  // The two renames are single flipped bits: 'x' is 0x78 and 'z' is 0x7A, 'd' is 0x64 and 't' is
  // 0x74. The value moves to the new name, so the record gains an unknown field, which is
  // harmless, and lacks a known one, which is the damage.
  const std::vector<Case> cases = {
      {"\"xp\" became \"zp\"",
       [](Json& s) {
         Json& p = s["userProfiles"][0];
         p["zp"] = p["xp"];
         p.erase("xp");
       }},
      {"a game's \"id\" became \"it\"",
       [](Json& s) {
         Json& g = s["userProfiles"][0]["games"][0];
         g["it"] = g["id"];
         g.erase("id");
       }},
      {"a challenge lost its date", [](Json& s) { s["userProfiles"][0]["activeChallenge"].erase("date"); }},
  };
  for (const Case& c : cases) {
    // Copies left by the case before would break the count of exactly one below.
    for (const auto& f : filesLike(".kept-")) std::remove(f.c_str());
    Json s = Json::parse(kOldStore);
    s["version"] = brightleaf::appVersion();
    s["userProfiles"][0]["activeChallenge"] = {{"date", "20260101"}, {"id", "x"}, {"completed", false}};
    // This version's thresholds, as this version writes them (an older one's are migrated).
    for (Json& g : s["userProfiles"][0]["games"]) g["unlockXP"] = UserData::gameText(g["id"])->unlockXP;
    {
      // A store as this app writes it has every field: nothing is kept.
      writeFile(storePath(), s.dump());
      // The undamaged store is opened first as a control. If it already left a copy, the copy
      // found after the damage would prove nothing.
      open();
      EXPECT_TRUE(filesLike(".kept-").empty()) << c.what;
    }
    c.damage(s);
    std::string original = s.dump();
    writeFile(storePath(), original);
    platform::log::clearRecent();
    open();
    auto kept = filesLike(".kept-");
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(fileText(kept[0]), original) << c.what;
    EXPECT_TRUE(platform::log::contains("lacks its field")) << c.what;
  }
}

TEST_F(UserDataTest, APlayThatCouldNotBeSavedIsToldAndSavedByTheNextSave) {
  platform::store::MemoryFileOps fs;
  const std::string path = "/data/BrightleafProfilesData.json";
  UserData u(path, &fs);
  u.createUserProfile("Ada", "Avatar01", 0);
  // The hook runs ahead of a file step, and a negative errno value makes that step fail. Failing
  // Create as if the disk were full stops the save before a new file exists, but the play stays in
  // memory: its 700 and the next 300 add up to the 1000 found in the store.
  fs.beforeStep = [](platform::store::MemoryFileOps::Step st) {
    return st == platform::store::MemoryFileOps::Step::Create ? -ENOSPC : 0;
  };
  auto lost = u.gameComplete("game8", 700, {});
  EXPECT_FALSE(lost.saved());
  EXPECT_TRUE(platform::log::contains("could not be saved"));
  fs.beforeStep = nullptr;
  auto next = u.gameComplete("game8", 300, {});
  EXPECT_TRUE(next.saved());
  auto stored = Json::parse(*fs.contents(path));
  EXPECT_EQ(stored["userProfiles"][0]["score"], 1000) << "both plays reach the store";
}

// The browser's storage refuses a save only after the call has returned: while it does, a play is
// told it is not saved.
TEST_F(UserDataTest, AStorageThatRefusesAfterwardsIsToldUntilASaveIsTaken) {
  platform::store::MemoryFileOps fs;
  UserData u("/data/BrightleafProfilesData.json", &fs);
  u.createUserProfile("Ada", "Avatar01", 0);
  fs.refusing = true;
  EXPECT_FALSE(u.gameComplete("game8", 700, {}).saved());
  EXPECT_FALSE(u.store().lastFlushOk());
  fs.refusing = false;
  EXPECT_TRUE(u.gameComplete("game8", 300, {}).saved());
}

TEST_F(UserDataTest, AStoreThatDoesNotParseIsKeptAsideAndTheAppStartsFresh) {
  // The text breaks off inside a key, so nothing can be read from it. Compare the tests of a wrong
  // or missing field, where the file parses, the rest of its values are used and the copy is named
  // .kept- instead.
  writeFile(storePath(), "{\"version\": \"1.0.0\", \"userProf");
  auto u = open();
  EXPECT_TRUE(u->getUserProfiles().empty());
  auto aside = filesLike(".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileText(aside[0]), "{\"version\": \"1.0.0\", \"userProf");
  EXPECT_TRUE(platform::log::contains("damaged"));
  EXPECT_EQ(stored()["userProfiles"], Json::array());
  // A second damaged file gets a name of its own.
  writeFile(storePath(), "[]");
  // "[]" is valid JSON but not an object, so it is set aside as damaged in the same way as text
  // that does not parse.
  open();
  EXPECT_EQ(filesLike(".damaged-").size(), 2u);
}

}  // namespace

namespace {

std::vector<std::string> listedIDs(const UserData& u) {
  std::vector<std::string> ids;
  for (const GameView& v : u.getGames()) ids.push_back(v.id);
  return ids;
}

}  // namespace

TEST_F(UserDataTest, AnExtraGameIsSwitchedOnAndOffForOneChildAndKeepsItsRecord) {
  auto u = open();
  // The ids are copied out as strings, so they stay usable when more profiles are added and after
  // the store is closed and reopened further down.
  const std::string ann = u->createUserProfile("Ann", "Avatar01", 0).id;
  const std::string ben = u->createUserProfile("Ben", "Avatar02", 0).id;
  const std::vector<std::string> defaults = listedIDs(*u);  // Ben is active
  EXPECT_FALSE(u->extraGameEnabled(ben, "game1"));

  u->setExtraGameEnabled(ben, "game1", true);
  EXPECT_TRUE(u->extraGameEnabled(ben, "game1"));
  EXPECT_FALSE(u->extraGameEnabled(ann, "game1"));
  // Open at once, after the open games (game8, game5) and before the locked ones.
  std::vector<std::string> withExtra = defaults;
  withExtra.insert(withExtra.begin() + 2, "game1");
  EXPECT_EQ(listedIDs(*u), withExtra);
  ASSERT_TRUE(u->getGame("game1"));
  EXPECT_TRUE(u->getGame("game1")->unlocked);
  // A second one goes after the first.
  u->setExtraGameEnabled(ben, "game2", true);
  withExtra.insert(withExtra.begin() + 3, "game2");
  EXPECT_EQ(listedIDs(*u), withExtra);
  u->setActiveProfile(ann);
  EXPECT_EQ(listedIDs(*u), defaults);
  u->setActiveProfile(ben);

  // Stored at once: a play, then off, then a restart.
  u->gameComplete("game1", 1200, {});
  u->setExtraGameEnabled(ben, "game1", false);
  EXPECT_FALSE(u->extraGameEnabled(ben, "game1"));
  EXPECT_FALSE(u->getGame("game1"));
  withExtra.erase(withExtra.begin() + 2);
  EXPECT_EQ(listedIDs(*u), withExtra);
  // Destroys the object before the new one is opened. With u = open() alone, the new object would
  // read the file while the old one was still alive, which is not what a restart does.
  u.reset();
  u = open();
  ASSERT_TRUE(u->checkForActiveProfile());
  EXPECT_FALSE(u->extraGameEnabled(ben, "game1"));
  EXPECT_TRUE(u->extraGameEnabled(ben, "game2"));

  // Back on: the same record, progress and all, now after game2.
  u->setExtraGameEnabled(ben, "game1", true);
  auto v = u->getGame("game1");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->plays, 1);
  EXPECT_EQ(v->bestScore, 1200);
  // The 1200 scored earlier lies between silver at 1125 and gold at 1250, and its medal raised the
  // difficulty from 0 to 1. These values come from the file, through a restart and two switches.
  EXPECT_EQ(v->medal, "silver");
  EXPECT_EQ(v->difficulty, 1);
  // Extra games follow the order in which they were switched on, not their numbers. game2 stayed
  // on and now sits at index 2, so game1 returns behind it at index 3.
  withExtra.insert(withExtra.begin() + 3, "game1");
  EXPECT_EQ(listedIDs(*u), withExtra);
  int records = 0;
  const Json s = stored();
  for (const Json& g : s["userProfiles"][1]["games"]) records += g["id"] == "game1";
  EXPECT_EQ(records, 1);
  EXPECT_TRUE(open()->extraGameEnabled(ben, "game1"));
}

TEST_F(UserDataTest, OnlyExtraGamesOfKnownProfilesCanBeSwitched) {
  auto u = open();
  const std::string ann = u->createUserProfile("Ann", "Avatar01", 0).id;
  const std::string before = fileText(storePath());
  platform::log::clearRecent();
  for (auto [profile, game] : std::vector<std::pair<std::string, std::string>>{
           {ann, "game8"}, {ann, "game99"}, {ann, ""}, {"user_404", "game1"}}) {
    // Each pair is refused for its own reason: game8 is a default game, game99 is not a known
    // game, and user_404 is not a profile although game1 could be switched. Both directions are
    // tried, because a refused "off" that still took effect would hide a default game.
    u->setExtraGameEnabled(profile, game, false);
    u->setExtraGameEnabled(profile, game, true);
    EXPECT_FALSE(u->extraGameEnabled(profile, game)) << profile << " " << game;
  }
  EXPECT_EQ(fileText(storePath()), before);
  EXPECT_FALSE(platform::log::recent().empty());
  EXPECT_TRUE(u->getGame("game8"));  // a default game is never hidden by the switch
}

TEST_F(UserDataTest, ExtraGameRecordsSurviveEveryMigrationUnchanged) {
  Json s = Json::parse(kOldStore);
  Json& games = s["userProfiles"][0]["games"];
  games.push_back(Json::parse(R"({"id": "game1", "enabled": false, "number": 1, "unlocked": true,
      "unlockXP": 120, "plays": 3, "bestScore": 1130, "difficulty": 2, "medal": "silver", "note": "x"})"));
  // Both records are copied before any migration, as the expected result. game1 is switched off
  // and has an unknown "note", and both carry thresholds that a refresh from the table could
  // overwrite.
  const Json game1 = games.back();
  const Json game2 = games[8];
  for (const std::string version : {"0.9.0", ""}) {
    // A fresh copy for each pass, so that removing the version in one pass does not alter the
    // store used by another.
    Json old = s;
    if (version.empty())
      old.erase("version");
    else
      old["version"] = version;
    writeFile(storePath(), old.dump());
    auto u = open();
    Json now = stored();
    EXPECT_EQ(now["version"], brightleaf::appVersion());
    int found = 0;
    for (const Json& g : now["userProfiles"][0]["games"]) {
      if (g["id"] == "game1" || g["id"] == "game2") {
        // The whole record is compared, threshold and unknown fields included. Default games have
        // their thresholds refreshed by an update, but the records of extra games must come
        // through as they were.
        EXPECT_EQ(g, g["id"] == "game1" ? game1 : game2);
        ++found;
      }
    }
    // Without this count the loop would pass even if the migration had dropped both records.
    EXPECT_EQ(found, 2) << version;
    EXPECT_FALSE(u->extraGameEnabled("user_1", "game1"));
    EXPECT_TRUE(u->extraGameEnabled("user_1", "game2"));
  }
}

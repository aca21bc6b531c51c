/*
 * Checks how a profile's challenge of the day is drawn, completed and saved. A test builds a
 * profile with chosen games unlocked and played, then either draws with setNewChallenge or plants
 * an activeChallenge record and reports a finished game through gameComplete. The record holds
 * only a date, an id and a completed flag; getActiveChallenge looks the id up in the table of
 * challenges. Draws use the platform's random source and dates its manual clock, so a test
 * controls both by reseeding and advancing.
 */
#include <set>

#include "DataFixture.hpp"

namespace {

using brightleaf::data::StatRecord;
using brightleaf::data::UserData;

class ChallengeTest : public bltest::DataFixture {
 protected:
  // Replaces u on every call, which destroys the previous UserData, so a reference from an earlier
  // call must not be used after the next one. The store file stays the same, and each call adds
  // another profile to it.
  UserData& profileWithPlayed(std::initializer_list<const char*> played, int xp = 0) {
    u = open();
    auto& p = u->createUserProfile("Ann", "Avatar01", 0, xp);
    // These changes are made directly on the profile in memory. A game is unlocked when its
    // unlockXP is at most xp, so 30 also opens games that ask for exactly 30, and a listed game
    // gets one play whether it is unlocked or not.
    for (auto& g : p.games) {
      if (g.unlockXP <= xp) g.unlocked = true;
      for (const char* id : played)
        if (g.id == id) g.plays = 1;
    }
    return *u;
  }
  std::unique_ptr<UserData> u;
};

TEST_F(ChallengeTest, NoDrawUntilEveryUnlockedGameWithChallengesWasPlayed) {
  auto& d = profileWithPlayed({});
  EXPECT_TRUE(d.checkNewChallengeNeeded());
  d.setNewChallenge();
  EXPECT_FALSE(d.getActiveChallenge());
  EXPECT_EQ(d.getActiveUserProfile()->activeChallenge->id, "");

  // With 0 XP both game8 and game5 have to be played, so playing one of them is not enough.
  auto& half = profileWithPlayed({"game8"});
  half.setNewChallenge();
  EXPECT_FALSE(half.getActiveChallenge());

  // Vuviro Varu unlocked and never played blocks the draw again.
  auto& locker = profileWithPlayed({"game8", "game5"}, 30);
  locker.setNewChallenge();
  EXPECT_FALSE(locker.getActiveChallenge());
}

TEST_F(ChallengeTest, DrawsAreFromThePlayedGamesAndRepeatWithTheSeed) {
  const std::set<std::string> firstFour = {"radiridirHighScore", "radiridir30Correct",
                                           "redodedaradoHighScore", "redodedarado30Correct"};
  std::set<std::string> seen;
  std::vector<std::string> firstRun;
  for (int run = 0; run < 2; ++run) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      // Reseeded before the profile is built, so that every random step from here on repeats in
      // the second run.
      plat.random().reseed(seed);
      auto& d = profileWithPlayed({"game8", "game5"});
      d.setNewChallenge();
      auto c = d.getActiveChallenge();
      ASSERT_TRUE(c);
      EXPECT_TRUE(firstFour.count(c->id())) << c->id();
      EXPECT_EQ(d.getActiveUserProfile()->activeChallenge->date, "20260315");
      EXPECT_FALSE(d.checkNewChallengeNeeded());
      seen.insert(c->id());
      if (run == 0) {
        firstRun.push_back(c->id());
      } else {
        // Seeds start at 1 and the list at 0, hence the offset.
        EXPECT_EQ(firstRun[seed - 1], c->id()) << "seed " << seed;
      }
    }
  }
  // Equality works both ways: no draw came from outside the four, and 40 seeds were enough to
  // reach each of them.
  EXPECT_EQ(seen, firstFour);
}

TEST_F(ChallengeTest, ACompletedChallengeIsNotDrawnAgainThatDay) {
  std::set<std::string> nextDay;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    plat.random().reseed(seed);
    auto& d = profileWithPlayed({"game8", "game5"});
    d.getActiveUserProfile()->activeChallenge = {"", "radiridirHighScore", false, {}};
    // Stamps the clock's day on the record. That date together with the completed id is what keeps
    // the challenge out of the next draw on the same day.
    d.completeActiveChallenge();
    EXPECT_EQ(d.getActiveUserProfile()->activeChallenge->date, "20260315");
    ASSERT_TRUE(d.checkNewChallengeNeeded());
    d.setNewChallenge();
    EXPECT_NE(d.getActiveChallenge()->id(), "radiridirHighScore");
  }
  // A day in milliseconds moves the clock from noon on 15 March to noon on 16 March, so the
  // records planted below belong to yesterday.
  clock->advance(24 * 3600 * 1000.0);
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    plat.random().reseed(seed);
    auto& d = profileWithPlayed({"game8", "game5"});
    d.getActiveUserProfile()->activeChallenge = {"20260315", "radiridirHighScore", true, {}};
    d.setNewChallenge();
    nextDay.insert(d.getActiveChallenge()->id());
  }
  // The draw is random, so the challenge only has to turn up for at least one of the 40 seeds.
  EXPECT_TRUE(nextDay.count("radiridirHighScore"));
}

TEST_F(ChallengeTest, AnUnknownStoredIdNeedsANewDraw) {
  auto& d = profileWithPlayed({"game8", "game5"});
  d.getActiveUserProfile()->activeChallenge = {"20260101", "retiredChallenge", false, {}};
  // The record is still there, but its id is not in the table, so the lookup gives nothing and a
  // new draw is due.
  EXPECT_FALSE(d.getActiveChallenge());
  EXPECT_TRUE(d.checkNewChallengeNeeded());
  d.getActiveUserProfile()->activeChallenge.reset();  // a profile of an earlier version
  EXPECT_TRUE(d.checkNewChallengeNeeded());
  d.setNewChallenge();
  EXPECT_TRUE(d.getActiveChallenge());
}

// One finished game: the planted challenge, the game and score reported, its stats, and whether
// the challenge should then count as completed.
struct Completion {
  const char* challenge;
  const char* game;
  int score;  // the game's earlier best is 500
  std::vector<StatRecord> stats;
  bool completed;
};

// The label is the same for every stat, so the cases differ only in challenge id and value.
StatRecord stat(const char* challengeID, std::variant<double, std::string> value) {
  return StatRecord{std::string(challengeID), "", std::string("label"), std::move(value)};
}

TEST_F(ChallengeTest, CompletionChecks) {
  // A stat counts when it names the active challenge and its number reaches the target: 30 and
  // "31" meet 30, while 29 and the unreadable "many" do not. A 40 reported for another challenge
  // is ignored. For fractions "4/4" gives 1 and "3/4" gives 0.75, which is below the target of 1.
  const std::vector<Completion> cases = {
      {"radiridir30Correct", "game8", 100, {stat("radiridir30Correct", 30.0)}, true},
      {"radiridir30Correct", "game8", 100, {stat("radiridir30Correct", 29.0)}, false},
      {"radiridir30Correct", "game8", 100, {stat("radiridir30Correct", std::string("31"))}, true},
      {"radiridir30Correct", "game8", 100, {stat("radiridir30Correct", std::string("many"))}, false},
      {"radiridir30Correct", "game8", 100, {stat("radiridir30Correct", std::string(""))}, false},
      {"radiridir30Correct", "game8", 100, {stat("shortFuse30Correct", 40.0)}, false},
      {"radiridir30Correct", "game8", 100, {}, false},
      // The first stat naming the challenge decides.
      {"radiridir30Correct",
       "game8",
       100,
       {stat("radiridir30Correct", 3.0), stat("radiridir30Correct", 30.0)},
       false},
      {"shortFuseAvoid5Bullies", "game4", 100, {stat("shortFuseAvoid5Bullies", std::string("5"))}, true},
      {"shortFuseAvoid5Bullies", "game4", 100, {stat("shortFuseAvoid5Bullies", std::string("4"))}, false},
      // "Patterns completed" reports "done/total": every pattern completed meets the target of 1.
      {"bandTogetherAllCorrect", "game6", 100, {stat("bandTogetherAllCorrect", std::string("4/4"))}, true},
      {"bandTogetherAllCorrect", "game6", 100, {stat("bandTogetherAllCorrect", std::string("3/4"))}, false},
      {"bandTogetherAllCorrect", "game6", 100, {stat("bandTogetherAllCorrect", std::string("0/0"))}, false},
      {"radiridirHighScore", "game8", 600, {}, true},
      {"radiridirHighScore", "game8", 400, {}, false},
      // A best score challenge names its game: a new best in another game does not meet it.
      {"radiridirHighScore", "game5", 600, {}, false},
  };
  for (const Completion& c : cases) {
    SCOPED_TRACE(testing::Message() << c.challenge << " in " << c.game << " score " << c.score);
    auto& d = profileWithPlayed({}, 2000);
    // With 500 everywhere, a score of 600 is a new best and 400 is not. The stat cases use 100,
    // which keeps a new best out of their results.
    for (auto& g : d.getActiveUserProfile()->games) g.bestScore = 500;
    // Dated the day before the clock's day: a challenge left over from yesterday can still be
    // completed, and a change of date shows that completion stamped the record.
    d.getActiveUserProfile()->activeChallenge = {"20260314", c.challenge, false, {}};
    auto r = d.gameComplete(c.game, c.score, c.stats);
    EXPECT_EQ(r.completedChallenge(), c.completed);
    const auto& rec = *d.getActiveUserProfile()->activeChallenge;
    EXPECT_EQ(rec.completed, c.completed);
    EXPECT_EQ(rec.date, c.completed ? "20260315" : "20260314");
    if (c.completed) {
      EXPECT_EQ(r.baseXP(), 30);  // not 30 + 15 for a new best
    }
    // Reads the file rather than the object, which shows that gameComplete has saved the result.
    // Every case adds a profile to the same file, so the current one is the last.
    EXPECT_EQ(
        bltest::Json::parse(fileText(storePath()))["userProfiles"].back()["activeChallenge"]["completed"],
        c.completed);
  }
}

TEST_F(ChallengeTest, StatNumbers) {
  struct Case {
    std::variant<double, std::string> value;
    std::optional<double> number;
  };
  // Spaces around a number are accepted and "2/4" is read as the quotient 0.5. Text that is not a
  // number, on its own or as the second part of a fraction, gives no value at all; a result of 0
  // would fail here, since an empty optional equals only another empty one.
  const std::vector<Case> cases = {{7.0, 7.0},
                                   {std::string("12"), 12.0},
                                   {std::string(" 12 "), 12.0},
                                   {std::string("1.5"), 1.5},
                                   {std::string("x1"), std::nullopt},
                                   {std::string("2/4"), 0.5},
                                   {std::string("2/x"), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(UserData::statNumber(c.value), c.number);
}

TEST_F(ChallengeTest, TheTableIsComplete) {
  auto list = UserData::challengesList();
  // The count, both ends and the entry at index 8 also pin the order of the table, so inserting or
  // moving a challenge means updating these checks. The space at the end of the last description
  // is part of the expected text.
  ASSERT_EQ(list.size(), 18u);
  EXPECT_EQ(list.front().id(), "followLeaderHighScore");
  EXPECT_EQ(list.back().description(), "15 correct in a row in Vuzeva Dezi ");
  EXPECT_EQ(list.back().targetValue(), 15);
  EXPECT_EQ(list[8].id(), "bandTogetherAllCorrect");
  EXPECT_EQ(list[8].type(), "statValueAtLeast");
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "brightleaf/games/Game8.hpp"
#include "brightleaf/games/GameFixture.hpp"

namespace {

using brightleaf::data::UserData;
using brightleaf::games::Game8;

class Game8Test : public bltest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    brightleaf::games::clearGameOverrides();  // the real game
  }

  Game8* play(int difficulty, std::uint64_t seed = 1) {
    rt->platform().random().reseed(seed);
    start();
    for (int i = 0; i < difficulty; ++i) UserData::instance().increaseDifficulty("game8");
    auto* gs = showGame("game8", true);
    EXPECT_TRUE(gs);
    auto* g = gs ? dynamic_cast<Game8*>(gs->game.get()) : nullptr;
    EXPECT_TRUE(g) << "the factory makes Radiridir for number 8";
    return g;
  }

  // Waits until the front attacker asks its question and the defenders show their answers.
  void waitForQuestion(Game8* g) {
    for (int i = 0; i < 90 && (g->attackers().empty() || !g->attackers().front()->isWalking); ++i)
      rt->frame();
    rt->advance(0.4);
  }

  std::size_t rightDefender(Game8* g) const {
    const int answer = g->attackers().front()->equation.answer;
    for (std::size_t i = 0; i < g->defenders().size(); ++i) {
      if (g->defenders()[i].value == answer) return i;
    }
    ADD_FAILURE() << "no defender shows " << answer;
    return 0;
  }
  std::size_t wrongDefender(Game8* g) const { return (rightDefender(g) + 1) % g->defenders().size(); }

  // Taps a defender's figure through its button, as a finger would.
  void tapDefender(Game8* g, std::size_t i) { tap(g->defenders()[i].figure); }

  // Answers right and waits for the points to arrive.
  void answerRight(Game8* g) {
    waitUnlocked(g);
    tapDefender(g, rightDefender(g));
    waitUnlocked(g);
  }
  void waitUnlocked(Game8* g) {
    for (int i = 0; i < 90 && g->selectionLocked(); ++i) rt->frame();
  }
};

TEST_F(Game8Test, DifficultyDecidesDefendersAndStreakMultiplier) {
  struct Case {
    int difficulty, defenders, multiplier;
  } cases[] = {{0, 2, 1}, {1, 3, 1}, {2, 3, 2}, {3, 3, 2}, {4, 3, 3}, {5, 3, 4}, {6, 3, 5}, {13, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    TearDown();
    SetUp();
    Game8* g = play(c.difficulty);
    ASSERT_TRUE(g);
    EXPECT_EQ(static_cast<int>(g->defenders().size()), c.defenders);
    EXPECT_EQ(g->streakMultiplier(), c.multiplier);
    // Figures alternate boy and girl from the left.
    for (std::size_t i = 1; i < g->defenders().size(); ++i) {
      EXPECT_NE(g->defenders()[i].figure->symbol(), g->defenders()[i - 1].figure->symbol());
    }
  }
}

TEST_F(Game8Test, AnswersAreDistinctWithExactlyOneRight) {
  for (int difficulty : {0, 3, 6, 13}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      TearDown();
      SetUp();
      Game8* g = play(difficulty, seed);
      ASSERT_TRUE(g);
      rt->advance(4.5);
      ASSERT_EQ(g->attackers().size(), 3u);
      for (const auto& a : g->attackers()) {
        const std::set<int> distinct(a->answers.begin(), a->answers.end());
        EXPECT_EQ(distinct.size(), a->answers.size());
        EXPECT_EQ(std::count(a->answers.begin(), a->answers.end(), a->equation.answer), 1);
        EXPECT_EQ(a->answers.size(), g->defenders().size());
      }
    }
  }
}

TEST_F(Game8Test, ScoringFollowsTheStreak) {
  Game8* g = play(0);
  ASSERT_TRUE(g);
  waitForQuestion(g);
  answerRight(g);
  EXPECT_EQ(g->score, 31) << "30 + 1 x 1 at difficulty 0";

  TearDown();
  SetUp();
  g = play(6);
  waitForQuestion(g);
  answerRight(g);
  answerRight(g);
  const int before = g->score;
  answerRight(g);
  EXPECT_EQ(g->score - before, 45) << "the third in a row at difficulty 6: 30 + 3 x 5";
  // A wrong answer resets the streak; the next right one scores 30 + multiplier.
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(g->currentStreak(), 0);
  const int afterWrong = g->score;
  EXPECT_EQ(afterWrong, before + 45 - 30);
  answerRight(g);
  EXPECT_EQ(g->score - afterWrong, 35);
}

TEST_F(Game8Test, AWrongAnswerAtZeroPointsLeavesZeroAndLightsAStrike) {
  Game8* g = play(0);
  waitForQuestion(g);
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(g->score, 0);
  EXPECT_EQ(g->lives(), 2);
  // Taps while the throw is resolved are ignored.
  tapDefender(g, rightDefender(g));
  EXPECT_EQ(g->numCorrect(), 0);
}

TEST_F(Game8Test, SpeedStepsEverySixthCorrectAnswerDownToTheFloor) {
  Game8* g = play(0);
  waitForQuestion(g);
  for (int i = 1; i <= 48 && !g->gameOver(); ++i) {
    answerRight(g);
    if (i == 6) {
      EXPECT_DOUBLE_EQ(g->speed(), 1.4);
      EXPECT_DOUBLE_EQ(g->attackerFrequency(), 9);
    }
    // Keep the field clear so no attacker reaches the line while the test answers.
    for (const auto& a : g->attackers()) {
      if (a->clip->y() > 0) a->clip->setY(g->restingY());
    }
  }
  ASSERT_FALSE(g->gameOver());
  EXPECT_EQ(g->numCorrect(), 48);
  EXPECT_DOUBLE_EQ(g->attackerFrequency(), 2) << "a new attacker walks after 1 s";
  EXPECT_NEAR(g->speed(), 1 + 8 * 0.4, 1e-9);
  ASSERT_EQ(g->getStats().size(), 1u);
  EXPECT_EQ(g->getStats()[0].challengeID, "radiridir30Correct");
  EXPECT_EQ(g->getStats()[0].name, "Correct answers");
  EXPECT_EQ(std::get<double>(g->getStats()[0].value), 48);
}

TEST_F(Game8Test, TheThirdWrongAnswerLaughsFreezesAndEndsWhenTheBallLands) {
  Game8* g = play(0);
  waitForQuestion(g);
  for (int i = 0; i < 2; ++i) {
    tapDefender(g, wrongDefender(g));
    waitUnlocked(g);
  }
  tapDefender(g, wrongDefender(g));
  EXPECT_EQ(soundsNamed("SillyHighPitchedLaugh"), 1u);
  EXPECT_TRUE(g->gameOver());
  EXPECT_FALSE(g->ended());
  std::vector<double> ys;
  for (const auto& a : g->attackers()) ys.push_back(a->clip->y());
  rt->advance(0.9);
  for (std::size_t i = 0; i < ys.size(); ++i)
    EXPECT_DOUBLE_EQ(g->attackers()[i]->clip->y(), ys[i]) << "nothing moves";
  EXPECT_FALSE(g->ended());
  rt->advance(0.2);
  EXPECT_TRUE(g->ended()) << "the game ends when the last ball lands";
  rt->advance(2.1);
  EXPECT_TRUE(screen()->resultShown());
}

TEST_F(Game8Test, TheFrontAttackerDodgesToAlternateSides) {
  Game8* g = play(1);
  waitForQuestion(g);
  auto front = g->attackers().front();
  std::vector<std::string> directions{front->direction};
  for (int i = 0; i < 2; ++i) {
    // Close to the line, a wrong ball from the farthest defender flies through the attacker.
    front->clip->setY(40);
    std::size_t far = 0;
    for (std::size_t k = 0; k < g->defenders().size(); ++k) {
      const double dk = std::abs(g->defenders()[k].clip->x() - front->clip->x());
      if (k != rightDefender(g) && dk > std::abs(g->defenders()[far].clip->x() - front->clip->x())) far = k;
    }
    if (far == rightDefender(g)) far = wrongDefender(g);
    tapDefender(g, far);
    rt->advance(1.1);
    directions.push_back(front->direction);
  }
  EXPECT_NE(directions[1], directions[0]);
  EXPECT_NE(directions[2], directions[1]);
}

TEST_F(Game8Test, AnyAttackerReachingTheLineEndsTheGame) {
  Game8* g = play(0);
  rt->advance(6.5);  // every attacker has come in
  ASSERT_GE(g->attackers().size(), 2u);
  auto back = g->attackers().back();
  back->isWalking = true;
  back->clip->setY(Game8::ATTACKER_Y_THRESHOLD - 0.5);
  rt->frame();
  EXPECT_TRUE(g->ended());
  EXPECT_EQ(back->clip->currentLabel(), "idleWin") << "those behind the front cheer";
  EXPECT_EQ(g->attackers().front()->clip->currentLabel(), "win");
}

}  // namespace

namespace {

// Pictures of play for people to look at: build/<preset>/screenshots/radiridir_*.png.
TEST_F(Game8Test, ScreenshotsOfPlay) {
  const auto out = std::filesystem::path(BL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  auto shot = [&](const std::string& name) {
    EXPECT_TRUE(rt->screenshot((out / ("radiridir_" + name + ".png")).string()));
  };
  Game8* g = play(1, 3);
  ASSERT_TRUE(g);
  rt->advance(0.5);
  shot("coming_in");
  waitForQuestion(g);
  shot("question");
  tapDefender(g, rightDefender(g));
  rt->advance(0.15);
  shot("throw");
  waitUnlocked(g);
  waitForQuestion(g);
  auto front = g->attackers().front();
  front->clip->setY(40);
  std::size_t far = 0;
  for (std::size_t k = 0; k < g->defenders().size(); ++k) {
    if (k != rightDefender(g) && std::abs(g->defenders()[k].clip->x() - front->clip->x()) >
                                     std::abs(g->defenders()[far].clip->x() - front->clip->x()))
      far = k;
  }
  if (far == rightDefender(g)) far = wrongDefender(g);
  tapDefender(g, far);
  for (int i = 0; i < 30 && front->watching; ++i) rt->frame();
  rt->advance(0.1);
  shot("dodge");
  waitUnlocked(g);
  tapDefender(g, wrongDefender(g));
  waitUnlocked(g);
  tapDefender(g, wrongDefender(g));
  rt->advance(1.2);
  shot("end");
}

}  // namespace
